/*
 * Holds a client session's state, which moves from idle through connecting to open, and from any
 * of these to ended. Each unanswered request has an entry in pending_; until the connection opens,
 * its frame waits in unsent_. The core must be owned by a shared_ptr, because posted jobs and
 * timers obtain their pointers from it.
 */
#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/XPC/FramedConnection.h"
#include "Platform/XPC/ServiceLauncher.h"
#include "Platform/XPC/XPCSession.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace vell::xpc {

// The state behind an XPCSession. Configured on the owner's thread before activation; from then on every change
// happens on the plumbing's loop, so its state needs no locks.
class SessionCore : public std::enable_shared_from_this<SessionCore> {
public:
    SessionCore(std::string serviceName, XPCSession::CancellationHandler onCancellation);

    void setTargetExecutor(Executor& executor);
    void setPeerRequirement(XPCPeerRequirement requirement);
    void setRequestTimeout(Duration bound);
    void activate();

    void send(const XPCMessage& message, XPCReplyHandler onReply);
    void cancel(const std::string& reason);

private:
    enum class Phase { idle, connecting, open, ended };

    struct PendingRequest {
        // Handler and timer share an entry, so whichever step settles the request early can also
        // cancel its deadline.
        XPCReplyHandler onReply;
        TimerId deadline;
    };

    void requireInactive() const;
    void onLoop(std::function<void(SessionCore&)> job);

    // On the loop.
    void enqueue(std::uint64_t id, std::vector<std::uint8_t> frame, XPCReplyHandler onReply);
    void connect();
    void connected(ConnectOutcome outcome);
    void receive(WireFrame frame);
    void complete(std::uint64_t id, XPCReply reply);
    void expire(std::uint64_t id);
    void end(const XPCError& error);
    void deliver(XPCReplyHandler onReply, XPCReply reply);

    const std::string serviceName_;
    XPCSession::CancellationHandler onCancellation_;
    // Not owned: the executor must outlive the last reply or cancellation posted to it.
    Executor* target_;
    std::optional<XPCPeerRequirement> requirement_;
    Duration requestTimeout_ = XPCSession::kDefaultRequestTimeout;
    // Atomic because send and cancel read it outside the loop. It stays true after the session
    // ends; phase_ records that.
    std::atomic<bool> active_{false};
    // Atomic so that concurrent sends draw different numbers.
    std::atomic<std::uint64_t> nextRequestId_{1};
    RunLoop& loop_;

    Phase phase_ = Phase::idle;
    std::unique_ptr<FramedConnection> connection_;
    std::map<std::uint64_t, PendingRequest> pending_;
    std::deque<std::pair<std::uint64_t, std::vector<std::uint8_t>>> unsent_;  // written once connected
    // Set by end together with Phase::ended, so it has a value whenever that phase is seen.
    std::optional<XPCError> ending_;
};

}  // namespace vell::xpc
