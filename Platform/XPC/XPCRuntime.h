#pragma once

#include "Platform/Concurrency/LoopThread.h"
#include "Platform/XPC/ServiceLauncher.h"

#include <memory>

namespace vell::xpc {

// What every session and listener of the process shares: the thread on which they do all their socket work, and
// the launcher, which works on the same thread.
class XPCRuntime {
public:
    static XPCRuntime& shared();

    ~XPCRuntime();
    XPCRuntime(const XPCRuntime&) = delete;
    XPCRuntime& operator=(const XPCRuntime&) = delete;

    RunLoop& loop() { return thread_->loop(); }
    ServiceLauncher& launcher() { return *launcher_; }  // on the loop's thread only

private:
    XPCRuntime();

    std::unique_ptr<LoopThread> thread_;
    std::unique_ptr<ServiceLauncher> launcher_;
};

}  // namespace vell::xpc
