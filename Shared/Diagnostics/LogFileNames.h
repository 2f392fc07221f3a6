#pragma once

#include "Platform/Concurrency/Clock.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// Log files are named "vell_", the time they were started (formatFileNameStamp) and ".log"; a second file
// started within the same second gets "_2" before ".log", a third "_3", and so on.

// The name for a file started at `instant`; `counter` 1 gives the name without a counter.
std::string logFileName(WallInstant instant, int counter = 1);

// The first name for a file started at `instant` that nothing in `folder` uses yet.
std::filesystem::path nextLogFilePath(const std::filesystem::path& folder, WallInstant instant);

// The time stamp a name of ours carries; none for any other name.
std::optional<WallInstant> timestampInLogFileName(std::string_view name);

}  // namespace vell
