#pragma once

#include "Platform/XPC/XPCMessage.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace vell {

// Handles one message of an accepted session; the result is the reply, and an absent result answers the client
// at once that no reply will come.
using XPCMessageHandler = std::function<std::optional<XPCMessage>(const XPCMessage&)>;

// Inside a message handler: runs `action` on the plumbing's thread once the handler's answer (its reply, or word
// that none will come) has been written to the peer, or once the session has ended without it. The action must
// not block. Throws std::logic_error outside a message handler.
void runAfterAnswer(std::function<void()> action);

// A peer that met a listener's requirement and asks for a session. The listener's incoming-session handler
// answers with accept or reject.
class XPCIncomingSessionRequest {
public:
    struct Decision {
        XPCMessageHandler messageHandler;  // empty when rejected
        std::string rejectionReason;
    };

    explicit XPCIncomingSessionRequest(pid_t peer) : peer_(peer) {}

    pid_t peerProcessIdentifier() const { return peer_; }

    // Serves the session: its messages go to `handler` one at a time, in the order they arrive.
    Decision accept(XPCMessageHandler handler) const { return {std::move(handler), {}}; }
    Decision reject(std::string reason) const { return {{}, std::move(reason)}; }

private:
    pid_t peer_;
};

}  // namespace vell
