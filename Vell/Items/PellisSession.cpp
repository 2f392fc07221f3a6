/*
 * Keeps one XPC session in a locked slot and sends requests over it. A send takes the session from
 * the slot, or sets up and activates a new one when the slot is empty, then awaits the decoded
 * reply. A cancelled session's handler empties the slot if it still holds that session, which
 * makes the next send start afresh. The handler reaches the slot through a weak reference, so it
 * does nothing once the storage is gone.
 */
#include "Vell/Items/PellisSession.h"

#include "Platform/Security/TeamIdentifier.h"
#include "Vell/Items/ExchangeFailureLog.h"
#include "Vell/Items/SendCancellable.h"

namespace vell::Pellis {

Session::Session(Executor& queue, DiagLog diagLog, std::function<void()> onInvalidate)
    : storage_(std::make_shared<Storage>(kServiceName, queue, diagLog, std::move(onInvalidate))),
      diagLog_(std::move(diagLog)) {}

Session::~Session() {
    // The slot is emptied before the cancel, so the handler finds no current session and
    // `onInvalidate` is not called for it.
    if (const auto session = storage_->sessionLock.exchange(nullptr)) session->cancel("Session deinitialized");
}

Task<std::optional<Response>> Session::send(Request request) {
    // This shared pointer keeps the session alive during the wait, even if a cancellation empties
    // the slot meanwhile.
    const auto session = currentSession();
    if (!session) co_return std::nullopt;
    const auto description = request.description();
    auto exchange = sendCancellable<Response>(
        *session, request.encoded(),
        logsExchangeError(diagLog_, "XPC reply decode failed for request " + description + ": "),
        logsExchangeError(diagLog_, "XPC session send failed for request " + description + ": "));
    co_return co_await std::move(exchange);
}

std::shared_ptr<XPCSession> Session::currentSession() const {
    try {
        return storage_->sessionLock.withLock([this](Storage::Slot& slot) { return storage_->getOrCreateSession(slot); });
    } catch (const std::exception& error) {
        diagLog_.error(std::string("Failed to get or create XPC session: ") + error.what());
        return nullptr;
    }
}

Session::Storage::Storage(std::string name, Executor& queue, DiagLog diagLog, std::function<void()> onInvalidate)
    : name(std::move(name)), queue(queue), diagLog(std::move(diagLog)), onInvalidate(std::move(onInvalidate)) {}

Session::Storage::Slot Session::Storage::getOrCreateSession(Slot& slot) {
    if (slot) return slot;
    diagLog.debug("getOrCreateSession: creating new XPC session for service '" + name + "'");
    // The handler is made before the session it belongs to exists, so it receives a cell that is
    // filled in further down.
    const auto owner = std::make_shared<OwnerCell>();
    auto session = std::make_shared<XPCSession>(name, [owner, storage = weak_from_this()](const XPCError& error) {
        if (const auto alive = storage.lock()) alive->sessionCancelled(*owner, error);
    });
    // Without a team of its own the build cannot tell the service from an impostor: the requirement then admits
    // nobody and activation fails, so no session is made.
    if (!teamIdentifier()) {
        diagLog.notice("getOrCreateSession: this build has no team identifier, so the service cannot be authenticated");
    }
    session->setPeerRequirement(XPCPeerRequirement::isFromSameTeam());
    session->setTargetExecutor(queue);
    owner->set(session);
    session->activate();
    diagLog.debug("getOrCreateSession: XPC session activated successfully");
    // Reached only when activation did not throw, so the slot never holds a session that failed to
    // start.
    slot = session;
    return session;
}

void Session::Storage::sessionCancelled(const OwnerCell& owner, const XPCError& error) {
    diagLog.warning(std::string("Session was cancelled with error ") + error.what());
    const auto cancelled = owner.get().lock();
    const bool wasCurrent = sessionLock.withLock([&](Slot& slot) {
        // A late cancellation of an earlier session must not drop its replacement: if the slot
        // already holds another one, it stays.
        if (!slot || slot != cancelled) return false;
        slot.reset();
        return true;
    });
    // Called after the lock is released, so the callback may itself cause a new session to be
    // made.
    if (wasCurrent) onInvalidate();
}

}  // namespace vell::Pellis
