#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/SerialExecutor.h"
#include "Platform/XPC/FramedConnection.h"
#include "Platform/XPC/XPCListener.h"

#include <memory>

namespace vell::xpc {

// One accepted connection of a listener. Its socket work happens on the plumbing's loop; the incoming-session
// handler and every message handler run on the session's own serial executor, so its requests are handled one
// at a time, in order, while other sessions go on in parallel.
class IncomingSession : public std::enable_shared_from_this<IncomingSession> {
public:
    using EndHandler = std::function<void(IncomingSession&)>;

    // `onEnd` runs on the loop when the session ends by itself (the client left or broke the protocol, or the
    // handler declined it); never after close().
    IncomingSession(RunLoop& loop, std::string serviceName, OwnedFd socket, EndHandler onEnd);

    // Asks the incoming-session handler whether to serve the peer. On the loop.
    void begin(std::shared_ptr<const XPCListener::IncomingSessionHandler> decide, pid_t peer);

    // Ends the session without calling back. On the loop.
    void close();

private:
    void decided(XPCIncomingSessionRequest::Decision decision);
    void receive(WireFrame frame);
    void finish(const std::string& reason);

    RunLoop& loop_;
    const std::string serviceName_;
    FramedConnection connection_;
    SerialExecutor executor_;
    std::shared_ptr<const XPCMessageHandler> handler_;
    EndHandler onEnd_;
    bool open_ = true;
};

}  // namespace vell::xpc
