/*
 * Ties a listener core to its owner's lifetime and reports to the launcher whether startup worked.
 * Stopping happens on the plumbing's loop while the caller waits.
 */
#include "Platform/XPC/XPCListener.h"

#include "Platform/XPC/LaunchReadiness.h"
#include "Platform/XPC/ListenerCore.h"
#include "Platform/XPC/XPCRuntime.h"

#include <future>

namespace vell {

XPCListener::XPCListener(const std::string& serviceName, XPCPeerRequirement requirement,
                         IncomingSessionHandler onIncomingSession) {
    try {
        core_ = std::make_shared<xpc::ListenerCore>(serviceName, std::move(requirement), std::move(onIncomingSession),
                                                    xpc::ListeningEndpoint::open(serviceName));
    } catch (...) {
        // Reported before rethrowing, so the launcher hears of the failure whatever the caller
        // does with the exception.
        xpc::reportLaunchReadiness(false);
        throw;
    }
    core_->start();
    xpc::reportLaunchReadiness(true);
}

XPCListener::~XPCListener() { cancel(); }

void XPCListener::cancel() {
    if (!core_) return;
    // Shared with the job: the promise must outlive set_value even after the waiter has moved on.
    const auto stopped = std::make_shared<std::promise<void>>();
    auto done = stopped->get_future();
    // Moving core_ out leaves it null, which makes later calls return at the top.
    const bool posted = xpc::XPCRuntime::shared().post([core = std::move(core_), stopped] {
        core->stop();
        stopped->set_value();
    });
    // A job that was not posted would never fulfil the promise, so waiting would hang.
    if (posted) done.wait();
}

}  // namespace vell
