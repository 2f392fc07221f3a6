#include "Vell/Items/CorvinSession.h"

#include "Platform/XPC/XPCSession.h"
#include "Shared/Diagnostics/Locked.h"
#include "Vell/Items/ExchangeFailureLog.h"
#include "Vell/Items/SendCancellable.h"

#include <cstdint>

namespace vell::Corvin {

// What the sessions' cancellation handlers may reach after the holder has gone: they hold the storage weakly.
class Session::Storage : public std::enable_shared_from_this<Session::Storage> {
public:
    struct Slot {
        std::shared_ptr<XPCSession> session;
        std::uint64_t generation = 0;  // raised for each session made and each cancellation; never lowered
    };

    Storage(std::string name, Executor& queue, DiagLog diagLog, std::function<void()> onInvalidate)
        : name(std::move(name)), queue(queue), diagLog(std::move(diagLog)), onInvalidate(std::move(onInvalidate)) {}

    // The stored session, or a new one. Its caller holds the storage lock. Throws XPCError when the session cannot
    // be made or activated (a build without a team identifier cannot authenticate the service and makes none).
    std::shared_ptr<XPCSession> getOrCreateSession();

    // Takes the stored session out under a new generation, so that no handler of an earlier one clears the slot.
    std::shared_ptr<XPCSession> takeSession();

    const std::string name;
    Locked<Slot> slot;
    Executor& queue;
    const DiagLog diagLog;
    const std::function<void()> onInvalidate;

private:
    void sessionCancelled(std::uint64_t generation, const XPCError& error);
};

std::shared_ptr<XPCSession> Session::Storage::getOrCreateSession() {
    std::uint64_t generation = 0;
    const auto existing = slot.withLock([&generation](Slot& current) {
        if (!current.session) generation = ++current.generation;
        return current.session;
    });
    if (existing) return existing;
    auto session = std::make_shared<XPCSession>(name, [storage = weak_from_this(), generation](const XPCError& error) {
        if (const auto alive = storage.lock()) alive->sessionCancelled(generation, error);
    });
    session->setPeerRequirement(XPCPeerRequirement::isFromSameTeam());
    session->setTargetExecutor(queue);
    session->activate();
    const bool stored = slot.withLock([&](Slot& current) {
        if (current.generation != generation) return false;
        current.session = session;
        return true;
    });
    // The send that asked for it still goes out on it, and fails as a send failure.
    if (!stored) session->cancel("superseded");
    return session;
}

std::shared_ptr<XPCSession> Session::Storage::takeSession() {
    return slot.withLock([](Slot& current) {
        ++current.generation;
        return std::exchange(current.session, nullptr);
    });
}

void Session::Storage::sessionCancelled(std::uint64_t generation, const XPCError& error) {
    diagLog.warning(std::string("Capture session was cancelled with error ") + error.what());
    const bool wasCurrent = slot.withLock([&](Slot& current) {
        if (current.generation != generation || !current.session) return false;
        current.session = nullptr;
        return true;
    });
    if (wasCurrent) onInvalidate();
}

Session::Session(Executor& queue, DiagLog diagLog, std::function<void()> onInvalidate)
    : storage_(std::make_shared<Storage>(kServiceName, queue, diagLog, std::move(onInvalidate))),
      diagLog_(std::move(diagLog)) {}

Session::~Session() { cancel("Session deinitialized"); }

Task<std::optional<Response>> Session::send(Request request) {
    const auto session = currentSession();
    if (!session) co_return std::nullopt;
    auto exchange = sendCancellable<Response>(*session, request.encoded(),
                                              logsExchangeError(diagLog_, "Capture XPC reply decode failed: "),
                                              logsExchangeError(diagLog_, "Capture XPC session send failed: "));
    co_return co_await std::move(exchange);
}

void Session::cancel(const std::string& reason) {
    std::lock_guard lock(storageLock_);
    const auto session = storage_->takeSession();
    if (!session) return;
    storage_->onInvalidate();
    session->cancel(reason);
}

std::shared_ptr<XPCSession> Session::currentSession() {
    try {
        std::lock_guard lock(storageLock_);
        return storage_->getOrCreateSession();
    } catch (const std::exception& error) {
        diagLog_.error(std::string("Failed to get or create capture XPC session: ") + error.what());
        return nullptr;
    }
}

}  // namespace vell::Corvin
