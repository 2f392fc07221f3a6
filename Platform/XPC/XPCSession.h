#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Executor.h"
#include "Platform/XPC/XPCError.h"
#include "Platform/XPC/XPCMessage.h"
#include "Platform/XPC/XPCPeerRequirement.h"
#include "Platform/XPC/XPCReply.h"

#include <functional>
#include <memory>
#include <string>

namespace vell {

namespace xpc {
class SessionCore;
}

// A client's session with one of the application's services. Made inactive, configured, then activated; its
// first message connects, and the platform's launcher starts the service first when none runs. Every request
// ends exactly once, with a reply or an error, within the session's bound. A session that ends (the service
// exits, crashes or is refused, or the session is cancelled) fails every request in flight and calls the
// cancellation handler once; it never connects again, so a client makes a new session for the next message.
//
// Typical use:
//     XPCSession session("com.dravik.Vell.Corvin", [](const XPCError& error) { ... });
//     session.setPeerRequirement(XPCPeerRequirement::isFromSameTeam());
//     session.setTargetExecutor(queue);
//     session.activate();
//     session.send({{"start", XPCMessage::object()}}, [](XPCReply reply) { ... });
class XPCSession {
public:
    using CancellationHandler = std::function<void(const XPCError&)>;

    static constexpr Duration kDefaultRequestTimeout = std::chrono::seconds(60);

    // `onCancellation` runs once, on the target executor, when the activated session ends, after the handlers of
    // the requests it failed. Throws XPCError(invalidServiceName).
    XPCSession(std::string serviceName, CancellationHandler onCancellation);
    // Cancels the session with the reason "Session released" if it still runs.
    ~XPCSession();
    XPCSession(const XPCSession&) = delete;
    XPCSession& operator=(const XPCSession&) = delete;

    // Set before activation only. Reply and cancellation handlers run on the target executor (the worker pool
    // unless set), which must outlive the session's handlers.
    void setTargetExecutor(Executor& executor);
    void setPeerRequirement(XPCPeerRequirement requirement);
    // The upper bound of each request, from send to reply, including any launch of the service.
    void setRequestTimeout(Duration bound);

    // Throws XPCError: noPeerRequirement when none was set; noTeamIdentifier when the requirement names no team
    // (a build without one makes no session).
    void activate();

    // Sends a keyed container. `onReply` runs exactly once, on the target executor, with the reply, or with the
    // error that ends the request: noReply as soon as the service declines to answer, timedOut after the bound,
    // or the error that ended the session. Throws XPCError: inactive before activation; invalidMessage for
    // anything but a keyed container, or one too large to send. Any thread.
    void send(const XPCMessage& message, XPCReplyHandler onReply);

    // Ends the session: requests in flight fail with XPCError(cancelled) naming `reason`, and the cancellation
    // handler runs with that error. Any thread; does nothing once the session has ended or before activation.
    void cancel(const std::string& reason);

private:
    std::shared_ptr<xpc::SessionCore> core_;
};

}  // namespace vell
