#pragma once

#include "Platform/Concurrency/Clock.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace vell {

// What the file system says about when a file came to be.
struct LogFileDates {
    std::optional<WallInstant> birth;         // none where the file system keeps no creation time
    std::optional<WallInstant> modification;  // none when the file cannot be examined
};

// The dates of the file itself (a symbolic link's own, not its target's).
LogFileDates readLogFileDates(const std::filesystem::path& file);

// When a log file was created: its birth time; where the file system has none, the time stamp in its name;
// else its last modification. Only a file with none of these counts as created in the distant past.
WallInstant creationDate(const LogFileDates& dates, std::string_view fileName);

// Earlier than any real date.
constexpr WallInstant distantPast() { return WallInstant::min(); }

}  // namespace vell
