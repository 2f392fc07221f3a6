#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vell {

// How a child process ended and what it wrote.
struct ChildProcessResult {
    // False when a signal ended it; the status is then the signal's number.
    bool exited = true;
    int status = 0;
    std::string standardOutput;
    std::string standardError;
};

// Runs the executable at an absolute path with the arguments as they are (no shell), with standard input from
// /dev/null and no other descriptor of this process, and waits for it to end. Each of its two outputs is kept up
// to `outputLimit` bytes; what it writes beyond is read and dropped, so a talkative child never blocks on a full
// pipe, until both outputs close. Blocks the calling thread; throws std::system_error when the child cannot be
// started (the executable missing or not executable included).
ChildProcessResult runChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                   std::size_t outputLimit);

}  // namespace vell
