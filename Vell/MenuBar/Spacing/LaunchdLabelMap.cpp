/*
 * Finds out which launch agent runs a given program by reading the property lists in some
 * directories. Each file goes from bytes to a parsed job, and the job's program path is normalised
 * before it becomes a key. A lookup has to normalise its path in the same way, or a symbolic link
 * would miss its entry. Whatever cannot be read or parsed is passed over without an error.
 */
#include "Vell/MenuBar/Spacing/LaunchdLabelMap.h"

#include "Platform/Defaults/PlistCoding.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace vell {

namespace fs = std::filesystem;

namespace {

// Null both for an absent key and for a value that is not text.
const std::string* textValue(const PlistDictionary& dictionary, std::string_view key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : found->second.getIf<std::string>();
}

std::optional<std::string> programOfJob(const PlistDictionary& job) {
    if (const std::string* program = textValue(job, "Program")) return *program;
    const auto arguments = job.find("ProgramArguments");
    if (arguments == job.end()) return std::nullopt;
    const PlistArray* list = arguments->second.getIf<PlistArray>();
    if (!list || list->empty()) return std::nullopt;
    // One element that is not text makes the whole list unusable, even when the first is fine. The
    // list "/opt/tool", "-v" gives "/opt/tool".
    for (const PlistValue& element : *list) {
        if (!element.getIf<std::string>()) return std::nullopt;
    }
    return *list->front().getIf<std::string>();
}

std::optional<std::string> fileContents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Reaching the end of the file does not set this state, a failed read does. An empty file
    // gives an empty text, not none.
    if (file.bad()) return std::nullopt;
    return bytes;
}

void addJobsOfDirectory(const fs::path& directory, std::map<std::string, std::string>& labels) {
    std::error_code error;
    // The overloads with an error code keep a missing directory from throwing. A failure midway
    // ends this directory, and the jobs already added stay.
    for (fs::directory_iterator entry(directory, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const fs::path& path = entry->path();
        if (path.filename().string().starts_with('.') || path.extension() != ".plist") continue;
        // Only a plain file: a pipe of that name would never end a read.
        std::error_code kindError;
        if (!entry->is_regular_file(kindError)) continue;
        const std::optional<std::string> bytes = fileContents(path);
        if (!bytes) continue;
        const std::optional<LaunchAgentJob> job = launchAgentJobFromPropertyList(*bytes);
        if (!job) continue;
        const auto [stored, added] = labels.try_emplace(normalizedExecutablePath(job->programPath), job->label);
        // Makes the result independent of the order in which files are listed: "com.b" followed by
        // "com.a" leaves "com.a", and so does the reverse.
        if (!added && job->label < stored->second) stored->second = job->label;
    }
}

}  // namespace

std::optional<LaunchAgentJob> launchAgentJobFromPropertyList(std::string_view bytes) {
    const std::optional<PlistValue> root = decodePlist(bytes);
    if (!root) return std::nullopt;
    const PlistDictionary* job = root->getIf<PlistDictionary>();
    if (!job) return std::nullopt;
    const std::string* label = textValue(*job, "Label");
    if (!label) return std::nullopt;
    std::optional<std::string> program = programOfJob(*job);
    if (!program) return std::nullopt;
    return LaunchAgentJob{*label, std::move(*program)};
}

std::string normalizedExecutablePath(const fs::path& path) {
    std::error_code error;
    // Also works when the last parts of the path do not exist. The fallback works on the text
    // alone, turning "/a/../b" into "/b" without following links.
    const fs::path resolved = fs::weakly_canonical(path, error);
    return (error ? path.lexically_normal() : resolved).string();
}

std::map<std::string, std::string> buildLaunchdLabelMap(const std::vector<fs::path>& directories) {
    std::map<std::string, std::string> labels;
    for (const fs::path& directory : directories) addJobsOfDirectory(directory, labels);
    return labels;
}

}  // namespace vell
