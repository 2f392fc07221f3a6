/*
 * Builds log file names from a start time and a counter, tries them against a folder until one is
 * unused, and reads the time back out of such a name.
 */
#include "Shared/Diagnostics/LogFileNames.h"

#include "Shared/Diagnostics/LogDateFormat.h"

#include <algorithm>
#include <cctype>

namespace vell {

namespace {

constexpr std::string_view kPrefix = "vell_";
constexpr std::string_view kExtension = ".log";
// Only the pattern's length counts here, 19 characters; it must equal that of the stamps
// formatFileNameStamp makes, since the parser cuts the name at this point.
constexpr std::size_t kStampLength = std::string_view("yyyy-MM-dd_HH-mm-ss").size();

// Refuses a leading zero, so "_02" is no counter. The cast matters because isdigit is undefined
// for negative char values.
bool isCounter(std::string_view text) {
    return !text.empty() && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string logFileName(WallInstant instant, int counter) {
    std::string name = std::string(kPrefix) + formatFileNameStamp(instant);
    if (counter > 1) name += "_" + std::to_string(counter);
    return name + std::string(kExtension);
}

std::filesystem::path nextLogFilePath(const std::filesystem::path& folder, WallInstant instant) {
    for (int counter = 1;; ++counter) {
        auto candidate = folder / logFileName(instant, counter);
        std::error_code ignored;
        // A dangling link takes the name too: it is never written through.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored))) return candidate;
    }
}

std::optional<WallInstant> timestampInLogFileName(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kExtension)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kExtension.size());
    // Shorter names must go before the substr below, which throws when it starts past the end.
    if (name.size() < kStampLength) return std::nullopt;
    const auto rest = name.substr(kStampLength);
    // "vell_2024-05-01_10-20-30_2.log" leaves "_2" here and is accepted; the counter does not
    // change the time that is answered.
    if (!rest.empty() && !(rest.front() == '_' && isCounter(rest.substr(1)))) return std::nullopt;
    return parseFileNameStamp(name.substr(0, kStampLength));
}

}  // namespace vell
