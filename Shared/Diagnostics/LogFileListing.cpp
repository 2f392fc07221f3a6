#include "Shared/Diagnostics/LogFileListing.h"

#include "Shared/Diagnostics/LogFileDates.h"

#include <algorithm>

namespace vell {

namespace {

bool isCountedLogFile(const std::filesystem::directory_entry& entry) {
    const auto name = entry.path().filename().string();
    std::error_code ignored;
    // A folder that happens to end in ".log" is never ours to remove with everything in it.
    return !name.starts_with(".") && entry.path().extension() == ".log" && !entry.is_directory(ignored);
}

}  // namespace

std::vector<LogFileEntry> listLogFiles(const std::filesystem::path& folder) {
    std::vector<LogFileEntry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!isCountedLogFile(entry)) continue;
        const auto name = entry.path().filename().string();
        entries.push_back({entry.path(), creationDate(readLogFileDates(entry.path()), name)});
    }
    return entries;
}

std::optional<std::filesystem::path> newestLogFile(const std::vector<LogFileEntry>& entries) {
    // max_element answers the first of equal maxima.
    const auto newest = std::max_element(entries.begin(), entries.end(), [](const LogFileEntry& a, const LogFileEntry& b) {
        return a.creationDate < b.creationDate;
    });
    if (newest == entries.end()) return std::nullopt;
    return newest->url;
}

}  // namespace vell
