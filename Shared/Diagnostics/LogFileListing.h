#pragma once

#include "Platform/Concurrency/Clock.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace vell {

// A log file found in the log folder, with its creation date (see creationDate).
struct LogFileEntry {
    std::filesystem::path url;
    WallInstant creationDate;

    bool operator==(const LogFileEntry&) const = default;
};

// The log files of `folder` in listing order: entries whose extension is exactly "log", hidden ones and
// folders left out. Throws std::filesystem::filesystem_error when the folder cannot be listed.
std::vector<LogFileEntry> listLogFiles(const std::filesystem::path& folder);

// The entry created last; of equally new ones the first listed. None for no entries.
std::optional<std::filesystem::path> newestLogFile(const std::vector<LogFileEntry>& entries);

}  // namespace vell
