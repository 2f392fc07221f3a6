#pragma once

#include <filesystem>
#include <string>

namespace vell {

// The end of the current or newest log file, starting at a whole line, with the file it came from.
struct LogTailSnapshot {
    std::filesystem::path fileURL;
    std::string text;

    bool operator==(const LogTailSnapshot&) const = default;
};

}  // namespace vell
