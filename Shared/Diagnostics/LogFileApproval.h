#pragma once

#include <filesystem>
#include <optional>

namespace vell {

// Where a service may write its log lines: `path` (the application's current log file, as sent) resolved, or
// none when it is not a file directly inside `logDirectory`. The path must be absolute and free of ".."
// components, and it is judged after symbolic links are resolved, so no link leads out of the folder.
std::optional<std::filesystem::path> approveLogFilePath(const std::filesystem::path& path,
                                                        const std::filesystem::path& logDirectory);

}  // namespace vell
