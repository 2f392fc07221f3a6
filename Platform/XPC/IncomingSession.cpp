/*
 * Takes each request of one client from its socket to the message handler and the answer back. The
 * loop is where the connection, the open flag and the handler pointer are used, and the executor
 * is where the application's handlers run. begin asks the incoming-session handler on the
 * executor, decided starts the connection back on the loop, and each request received then makes
 * the same round trip. Queued tasks hold the session weakly, so a result that returns after the
 * session is gone has no session to act on.
 */
#include "Platform/XPC/IncomingSession.h"

#include "Platform/Coding/Json.h"
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/XPCLog.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace vell::xpc {

namespace {

using AfterAnswerActions = std::vector<std::function<void()>>;

// What runAfterAnswer adds to, while a message handler runs on this thread.
thread_local AfterAnswerActions* afterAnswerActions = nullptr;

class AfterAnswerScope {
public:
    // Keeps the previous pointer, so that leaving an inner scope gives the outer one its list back
    // instead of clearing it.
    explicit AfterAnswerScope(AfterAnswerActions& actions) : previous_(std::exchange(afterAnswerActions, &actions)) {}
    ~AfterAnswerScope() { afterAnswerActions = previous_; }
    AfterAnswerScope(const AfterAnswerScope&) = delete;
    AfterAnswerScope& operator=(const AfterAnswerScope&) = delete;

private:
    AfterAnswerActions* previous_;
};

// One action that runs them all, in order; empty when there are none.
std::function<void()> inOrder(AfterAnswerActions actions) {
    // An empty function rather than one that does nothing: the caller tests it to see whether
    // there is anything to run.
    if (actions.empty()) return {};
    return [actions = std::move(actions)] {
        for (const auto& action : actions) action();
    };
}

XPCIncomingSessionRequest::Decision decideSafely(const XPCListener::IncomingSessionHandler& decide, pid_t peer) {
    const XPCIncomingSessionRequest request(peer);
    try {
        return decide(request);
    } catch (const std::exception& error) {
        // A handler that throws counts as a rejection, so its error text travels to decided as the
        // reason and the peer is not served.
        return request.reject(std::string("the incoming-session handler failed: ") + error.what());
    }
}

// The frame that answers one request: the handler's reply, or word that none will come. What the handler asks to
// run once the answer is out goes into `afterAnswer`.
std::vector<std::uint8_t> answer(const XPCMessageHandler& handler, std::uint64_t id, const XPCMessage& message,
                                 AfterAnswerActions& afterAnswer) {
    const AfterAnswerScope scope(afterAnswer);
    try {
        // Encoding stands inside the try too, so a std::exception thrown for a reply that cannot
        // be encoded also ends in the noReply frame below.
        if (const auto reply = handler(message)) return encodeFrame({FrameKind::reply, id, encodeMessage(*reply)});
    } catch (const std::exception& error) {
        logXPC(LogLevel::error, std::string("A message handler failed: ") + error.what());
    }
    return encodeFrame({FrameKind::noReply, id, {}});
}

}  // namespace

IncomingSession::IncomingSession(RunLoop& loop, std::string serviceName, OwnedFd socket, EndHandler onEnd)
    : loop_(loop),
      serviceName_(std::move(serviceName)),
      connection_(loop, std::move(socket)),
      onEnd_(std::move(onEnd)) {}

void IncomingSession::begin(std::shared_ptr<const XPCListener::IncomingSessionHandler> decide, pid_t peer) {
    // The loop is captured by itself and the handler through its shared pointer, because this task
    // may run when the session, and its members with it, no longer exists.
    executor_.post([weak = weak_from_this(), decide = std::move(decide), peer, &loop = loop_] {
        auto decision = decideSafely(*decide, peer);
        loop.post([weak, decision = std::move(decision)]() mutable {
            if (const auto self = weak.lock()) self->decided(std::move(decision));
        });
    });
}

void IncomingSession::close() {
    open_ = false;
    connection_.close();
}

void IncomingSession::decided(XPCIncomingSessionRequest::Decision decision) {
    // close() may have come while the handler was deciding; a late yes must not start the
    // connection again.
    if (!open_) return;
    if (!decision.messageHandler) return finish("declined: " + decision.rejectionReason);
    handler_ = std::make_shared<const XPCMessageHandler>(std::move(decision.messageHandler));
    connection_.start([this](WireFrame frame) { receive(std::move(frame)); },
                      [this](const std::string& reason) { finish(reason); });
}

void IncomingSession::receive(WireFrame frame) {
    // A frame of another kind is treated like a body that does not decode: both leave the message
    // absent and end the session.
    auto message = frame.kind == FrameKind::request ? decodeMessage(frame.body) : std::nullopt;
    if (!message) return finish("the client broke the protocol");
    executor_.post([weak = weak_from_this(), handler = handler_, id = frame.requestId, message = std::move(*message),
                    &loop = loop_] {
        AfterAnswerActions afterAnswer;
        auto reply = answer(*handler, id, message, afterAnswer);
        // Built after answer has returned, since only then is the list of actions complete.
        loop.post([weak, reply = std::move(reply), whenWritten = inOrder(std::move(afterAnswer))]() mutable {
            if (const auto self = weak.lock()) {
                self->connection_.send(std::move(reply), std::move(whenWritten));
            } else if (whenWritten) {
                // With the session gone no answer can be written, but the actions still run, so
                // what a handler put off is not lost.
                whenWritten();
            }
        });
    });
}

void IncomingSession::finish(const std::string& reason) {
    // close() clears the flag, so onEnd_ is called at most once, and not at all for a session that
    // was closed from outside.
    if (!open_) return;
    logXPC(LogLevel::debug, "Session of " + serviceName_ + " ended: " + reason);
    close();
    onEnd_(*this);
}

}  // namespace vell::xpc

namespace vell {

void runAfterAnswer(std::function<void()> action) {
    // The pointer is set only while answer runs on this very thread, so a call from a thread the
    // handler started throws, as does one from the incoming-session handler.
    if (!xpc::afterAnswerActions) throw std::logic_error("runAfterAnswer outside a message handler");
    xpc::afterAnswerActions->push_back(std::move(action));
}

}  // namespace vell
