#pragma once

#include <filesystem>
#include <optional>

namespace vell {

// Where a service may write its log lines: `path` (the application's current log file, as sent) resolved, or
// none when it is not a file directly inside `logDirectory`. The path must be absolute and free of ".."
// components, and it is judged after symbolic links are resolved, so no link leads out of the folder.
std::optional<std::filesystem::path> approveLogFilePath(const std::filesystem::path& path,
                                                        const std::filesystem::path& logDirectory);

// The services' first check of the path a client sends with its logging configuration: `path` standardised (dot
// segments removed, relative to the working folder), then with symbolic links resolved, when that lies strictly
// below `logDirectory` (standardised and resolved alike); none for anything else, the folder itself included.
// The attach that follows still applies approveLogFilePath to the result.
std::optional<std::filesystem::path> approveServiceLogPath(const std::filesystem::path& path,
                                                           const std::filesystem::path& logDirectory);

}  // namespace vell
