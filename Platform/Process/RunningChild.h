#pragma once

#include "Platform/Files/OwnedFd.h"
#include "Platform/Process/ChildProcess.h"
#include "Platform/Process/Spawn.h"

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <mutex>

namespace vell {

// A child started with its standard output and error each into a pipe of this process, read to their end by
// whoever collects it, then waited for. Its group may be signalled from any thread until it is reaped, and never
// after, so that a signal cannot reach a later process that was given the same identifier.
class RunningChild {
public:
    // Starts the child; the request's two output descriptors are replaced by the pipes. Throws std::system_error
    // as spawnChild does.
    static std::shared_ptr<RunningChild> start(SpawnRequest request);

    pid_t processIdentifier() const { return pid_; }

    // Reads both outputs until both close, keeping up to `limit` bytes of each and reading on past it, so that a
    // talkative child never blocks on a full pipe; then waits for the child and reaps it. Blocks the calling
    // thread; call it once.
    ChildProcessResult collect(std::size_t limit);

    // Sends `signal` to the child's process group while the child is not yet reaped.
    void signalGroup(int signal);

    RunningChild(pid_t pid, OwnedFd output, OwnedFd error) : pid_(pid), output_(std::move(output)), error_(std::move(error)) {}

private:
    void readOutputs(std::size_t limit, ChildProcessResult& result);
    void reap(ChildProcessResult& result);

    const pid_t pid_;
    OwnedFd output_;
    OwnedFd error_;
    std::mutex reapMutex_;
    bool reaped_ = false;
};

}  // namespace vell
