#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/XPC/IncomingSession.h"
#include "Platform/XPC/ListeningEndpoint.h"
#include "Platform/XPC/XPCListener.h"

#include <map>
#include <memory>
#include <optional>

namespace vell::xpc {

// The state behind an XPCListener, on the plumbing's loop: the endpoint, and the sessions it serves.
class ListenerCore : public std::enable_shared_from_this<ListenerCore> {
public:
    ListenerCore(std::string serviceName, XPCPeerRequirement requirement,
                 XPCListener::IncomingSessionHandler onIncomingSession, ListeningEndpoint endpoint);

    // Begins accepting connections. Any thread.
    void start();
    // Closes the endpoint and every session. On the loop.
    void stop();

private:
    void acceptPending();
    void admit(OwnedFd socket);
    void sessionEnded(IncomingSession* session);

    const std::string serviceName_;
    const XPCPeerRequirement requirement_;
    const std::shared_ptr<const XPCListener::IncomingSessionHandler> onIncomingSession_;
    RunLoop& loop_;
    std::optional<ListeningEndpoint> endpoint_;
    WatchId watch_ = 0;
    std::map<IncomingSession*, std::shared_ptr<IncomingSession>> sessions_;
};

}  // namespace vell::xpc
