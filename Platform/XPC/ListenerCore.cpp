/*
 * Accepts connections to one service and owns a session for each peer that meets the requirement.
 * start watches the listening socket, acceptPending takes what is waiting there, and admit checks
 * the peer before any session is made. Sessions stay in the map, keyed by their address, until
 * they end by themselves or stop closes them.
 */
#include "Platform/XPC/ListenerCore.h"

#include "Platform/XPC/PeerProcess.h"
#include "Platform/XPC/XPCLog.h"
#include "Platform/XPC/XPCRuntime.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace vell::xpc {

ListenerCore::ListenerCore(std::string serviceName, XPCPeerRequirement requirement,
                           XPCListener::IncomingSessionHandler onIncomingSession, ListeningEndpoint endpoint)
    : serviceName_(std::move(serviceName)),
      requirement_(std::move(requirement)),
      onIncomingSession_(std::make_shared<const XPCListener::IncomingSessionHandler>(std::move(onIncomingSession))),
      loop_(XPCRuntime::shared().loop()),
      endpoint_(std::move(endpoint)) {}

void ListenerCore::start() {
    XPCRuntime::shared().post([self = shared_from_this()] {
        // The posted task holds the core strongly until the watch is set, while the watch holds it
        // weakly, so watching does not keep a discarded listener alive.
        self->watch_ =
            self->loop_.watch(self->endpoint_->socket(), FdEvents::readable, [weak = std::weak_ptr(self)](FdEvents) {
                if (const auto core = weak.lock()) core->acceptPending();
            });
    });
}

void ListenerCore::stop() {
    if (watch_ != 0) loop_.unwatch(watch_);
    watch_ = 0;
    endpoint_.reset();
    // close() does not call back, so the map does not change while it is walked.
    for (auto& [raw, session] : sessions_) session->close();
    sessions_.clear();
}

void ListenerCore::acceptPending() {
    while (endpoint_) {
        OwnedFd socket(::accept4(endpoint_->socket(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (socket) {
            admit(std::move(socket));
        } else if (errno != EINTR) {
            // EAGAIN means that nobody is waiting any more, the usual way out of the loop; an
            // interrupted accept4 is simply tried again.
            if (errno != EAGAIN)
                logXPC(LogLevel::error, "Listener for " + serviceName_ + " cannot accept: " + std::strerror(errno));
            return;
        }
    }
}

void ListenerCore::admit(OwnedFd socket) {
    const auto peer = peerProcess(socket.get());
    if (const auto refusal = requirement_.refusal(peer)) {
        logXPC(LogLevel::warning, "Listener for " + serviceName_ + " refused a peer: " + *refusal);
        return;
    }
    auto session = std::make_shared<IncomingSession>(loop_, serviceName_, std::move(socket),
                                                     [weak = weak_from_this()](IncomingSession& ended) {
                                                         if (const auto core = weak.lock()) core->sessionEnded(&ended);
                                                     });
    // Entered before begin, whose tasks refer to the session only weakly: the map is what keeps it
    // alive once this method returns.
    sessions_.emplace(session.get(), session);
    session->begin(onIncomingSession_, peer->pid);
}

// Runs inside the session's own handlers, so it is dropped only after they have returned.
void ListenerCore::sessionEnded(IncomingSession* session) {
    XPCRuntime::shared().post([weak = weak_from_this(), session] {
        if (const auto core = weak.lock()) core->sessions_.erase(session);
    });
}

}  // namespace vell::xpc
