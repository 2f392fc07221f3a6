#pragma once

#include "Platform/Concurrency/Clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace vell {

// The two date forms of the diagnostic log, both in the system's current time zone.

// "yyyy-MM-dd HH:mm:ss.SSS": the time stamp of entries, headers and closing lines.
std::string formatLogTimestamp(WallInstant instant);

// "yyyy-MM-dd_HH-mm-ss": the time stamp in log file names.
std::string formatFileNameStamp(WallInstant instant);

// Reads back what formatFileNameStamp writes; none for anything else.
std::optional<WallInstant> parseFileNameStamp(std::string_view text);

}  // namespace vell
