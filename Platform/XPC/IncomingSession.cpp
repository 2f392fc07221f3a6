#include "Platform/XPC/IncomingSession.h"

#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/XPCLog.h"

namespace vell::xpc {

namespace {

XPCIncomingSessionRequest::Decision decideSafely(const XPCListener::IncomingSessionHandler& decide, pid_t peer) {
    const XPCIncomingSessionRequest request(peer);
    try {
        return decide(request);
    } catch (const std::exception& error) {
        return request.reject(std::string("the incoming-session handler failed: ") + error.what());
    }
}

// The frame that answers one request: the handler's reply, or word that none will come.
std::vector<std::uint8_t> answer(const XPCMessageHandler& handler, std::uint64_t id, const XPCMessage& message) {
    try {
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
    if (!open_) return;
    if (!decision.messageHandler) return finish("declined: " + decision.rejectionReason);
    handler_ = std::make_shared<const XPCMessageHandler>(std::move(decision.messageHandler));
    connection_.start([this](WireFrame frame) { receive(std::move(frame)); },
                      [this](const std::string& reason) { finish(reason); });
}

void IncomingSession::receive(WireFrame frame) {
    auto message = frame.kind == FrameKind::request ? decodeMessage(frame.body) : std::nullopt;
    if (!message) return finish("the client broke the protocol");
    executor_.post([weak = weak_from_this(), handler = handler_, id = frame.requestId, message = std::move(*message),
                    &loop = loop_] {
        auto reply = answer(*handler, id, message);
        loop.post([weak, reply = std::move(reply)]() mutable {
            if (const auto self = weak.lock()) self->connection_.send(std::move(reply));
        });
    });
}

void IncomingSession::finish(const std::string& reason) {
    if (!open_) return;
    logXPC(LogLevel::debug, "Session of " + serviceName_ + " ended: " + reason);
    close();
    onEnd_(*this);
}

}  // namespace vell::xpc
