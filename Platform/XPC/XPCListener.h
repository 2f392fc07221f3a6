#pragma once

#include "Platform/XPC/XPCError.h"
#include "Platform/XPC/XPCIncomingSessionRequest.h"
#include "Platform/XPC/XPCPeerRequirement.h"

#include <functional>
#include <memory>
#include <string>

namespace vell {

namespace xpc {
class ListenerCore;
}

// A service's listener. Making one activates it: the process becomes the one running instance of the service,
// listens, and tells the launcher that started it, if any, that it is ready. Each connecting peer is checked
// against the requirement (peers that fail are turned away and logged), then offered to the incoming-session
// handler. Accepted sessions are served concurrently, each on a serial executor of its own on the worker pool,
// so the requests of one session are handled one at a time, in order.
//
// Typical use, in a service's entry:
//     XPCListener listener("com.dravik.Vell.Pellis", XPCPeerRequirement::isFromSameTeam(),
//                          [](const XPCIncomingSessionRequest& request) { return request.accept(&handle); });
//     RunLoop::main().run();
class XPCListener {
public:
    using IncomingSessionHandler = std::function<XPCIncomingSessionRequest::Decision(const XPCIncomingSessionRequest&)>;

    // Throws XPCError: serviceAlreadyRunning while another process serves the name; invalidServiceName,
    // unsafeRuntimeDirectory, endpointUnavailable.
    XPCListener(const std::string& serviceName, XPCPeerRequirement requirement,
                IncomingSessionHandler onIncomingSession);
    ~XPCListener();
    XPCListener(const XPCListener&) = delete;
    XPCListener& operator=(const XPCListener&) = delete;

    // Stops listening and ends every session, and returns once the name is free for another instance. Later
    // calls do nothing.
    void cancel();

private:
    std::shared_ptr<xpc::ListenerCore> core_;
};

}  // namespace vell
