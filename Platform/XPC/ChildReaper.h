#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Files/OwnedFd.h"

#include <sys/types.h>

#include <map>

namespace vell::xpc {

// Collects launched services once they end, so that none lingers as a zombie. Runs on its loop's thread.
class ChildReaper {
public:
    explicit ChildReaper(RunLoop& loop) : loop_(loop) {}
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    // `process` is the child's pidfd.
    void reap(pid_t pid, OwnedFd process);

private:
    struct Child {
        OwnedFd process;
        WatchId watch = 0;
    };

    void collect(pid_t pid);

    RunLoop& loop_;
    std::map<pid_t, Child> children_;
};

}  // namespace vell::xpc
