#include "Platform/XPC/XPCRuntime.h"

namespace vell::xpc {

XPCRuntime& XPCRuntime::shared() {
    static XPCRuntime runtime;
    return runtime;
}

XPCRuntime::XPCRuntime()
    : thread_(std::make_unique<LoopThread>("vell.xpc")),
      launcher_(std::make_unique<ServiceLauncher>(thread_->loop())) {}

// The thread goes first, so that nothing runs on the loop while the launcher is taken apart.
XPCRuntime::~XPCRuntime() { thread_.reset(); }

}  // namespace vell::xpc
