#pragma once

#include "Platform/Concurrency/Confinement.h"
#include "Platform/Concurrency/LoopThread.h"
#include "Platform/XPC/ServiceLauncher.h"

#include <memory>
#include <mutex>

namespace vell::xpc {

// What every session and listener of the process shares: the thread on which they do all their socket work, and
// the launcher, which works on the same thread. Made on first use and never released; when the process exits, the
// thread stops, while handlers on other threads may still be running and asking it for work.
class XPCRuntime {
public:
    static XPCRuntime& shared();

    XPCRuntime(const XPCRuntime&) = delete;
    XPCRuntime& operator=(const XPCRuntime&) = delete;

    // Runs `job` on the plumbing's thread. Once the process has begun to exit the job is dropped and the answer
    // is false.
    bool post(Job job);

    // The plumbing's loop: other threads only post to it and arm or cancel its timers.
    RunLoop& loop() { return thread_->loop(); }
    // Used only on the loop's thread.
    ServiceLauncher& launcher() {
        requireOn(thread_->loop(), "the plumbing's loop");
        return *launcher_;
    }

private:
    XPCRuntime();
    // At exit, before the statics the loop's jobs may use are gone.
    void shutDown();

    std::unique_ptr<LoopThread> thread_;
    std::unique_ptr<ServiceLauncher> launcher_;
    std::mutex mutex_;
    bool shutDown_ = false;
};

}  // namespace vell::xpc
