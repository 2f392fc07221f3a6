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

}  // namespace vell
