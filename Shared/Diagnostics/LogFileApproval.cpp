#include "Shared/Diagnostics/LogFileApproval.h"

#include <algorithm>

namespace vell {

namespace {

bool hasParentComponent(const std::filesystem::path& path) {
    return std::any_of(path.begin(), path.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

std::optional<std::filesystem::path> resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto result = std::filesystem::weakly_canonical(path, error);
    if (error) return std::nullopt;
    // "/a/Logs/" names the same folder as "/a/Logs".
    if (result.has_parent_path() && !result.has_filename()) result = result.parent_path();
    return result;
}

// Dot segments go first, as written; only then are links followed.
std::optional<std::filesystem::path> standardizedAndResolved(const std::filesystem::path& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    if (error) return std::nullopt;
    return resolved(absolute.lexically_normal());
}

}  // namespace

std::optional<std::filesystem::path> approveLogFilePath(const std::filesystem::path& path,
                                                        const std::filesystem::path& logDirectory) {
    if (!path.is_absolute() || !path.has_filename() || hasParentComponent(path)) return std::nullopt;
    const auto candidate = resolved(path);
    const auto folder = resolved(logDirectory);
    if (!candidate || !folder) return std::nullopt;
    // Only a file directly in the folder: the open then follows no link at all below the folder.
    if (candidate->parent_path() != *folder) return std::nullopt;
    return candidate;
}

std::optional<std::filesystem::path> approveServiceLogPath(const std::filesystem::path& path,
                                                           const std::filesystem::path& logDirectory) {
    const auto candidate = standardizedAndResolved(path);
    const auto folder = standardizedAndResolved(logDirectory);
    if (!candidate || !folder) return std::nullopt;
    // A prefix of whole components: "Logs-old/x" is not inside "Logs", nor is "Logs" itself.
    if (!candidate->string().starts_with(folder->string() + "/")) return std::nullopt;
    return candidate;
}

}  // namespace vell
