#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Process/ChildProcess.h"
#include "Platform/Process/Spawn.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vell {

// One program to run as a child in a session of its own, and how to stop it.
struct ChildProcessRequest {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    ProcessEnvironment environment;
    // How long the child's group has after SIGTERM before SIGKILL, when the run is cancelled.
    Duration terminationGrace = std::chrono::seconds(1);
    // What each of its two outputs keeps, in bytes.
    std::size_t outputLimit = 1'048'576;
};

// Runs the child to its end without blocking the awaiting executor: a thread of the run's own reads both outputs
// until they close (text beyond the limit is read and dropped, so a chatty child never blocks on a full pipe) and
// reaps the child; the outputs come back as UTF-8, each ill-formed sequence as U+FFFD. Cancelling the awaiting
// task sends SIGTERM to the child's group and SIGKILL after the grace on the continuous clock, unless it has been
// reaped by then; the task still ends only once the child is reaped. Throws std::system_error when the child
// cannot be started.
Task<ChildProcessResult> runChildProcessInSession(ChildProcessRequest request);

}  // namespace vell
