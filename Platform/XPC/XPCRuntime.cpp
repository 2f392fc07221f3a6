#include "Platform/XPC/XPCRuntime.h"

#include <cstdlib>

namespace vell::xpc {

XPCRuntime& XPCRuntime::shared() {
    static auto* const runtime = new XPCRuntime;
    return *runtime;
}

XPCRuntime::XPCRuntime()
    : thread_(std::make_unique<LoopThread>("vell.xpc")),
      launcher_(std::make_unique<ServiceLauncher>(thread_->loop())) {
    std::atexit([] { shared().shutDown(); });
}

bool XPCRuntime::post(Job job) {
    std::lock_guard lock(mutex_);
    if (shutDown_) return false;
    thread_->loop().post(std::move(job));
    return true;
}

// The thread ends first, so that nothing runs on the loop while the launcher is taken apart; until it has ended,
// its last jobs still find both.
void XPCRuntime::shutDown() {
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
    }
    thread_->stop();
    launcher_.reset();
    thread_.reset();
}

}  // namespace vell::xpc
