#include "Vell/Items/ServiceSession.h"

#include "Platform/Security/TeamIdentifier.h"
#include "Platform/XPC/XPCSession.h"
#include "Shared/Diagnostics/Locked.h"

#include <cstdint>
#include <utility>

namespace vell {

// What the sessions' cancellation handlers may reach after the holder has gone: they hold the storage weakly.
class ServiceSession::Storage : public std::enable_shared_from_this<ServiceSession::Storage> {
public:
    struct Slot {
        std::shared_ptr<XPCSession> session;
        std::uint64_t generation = 0;  // raised for each session made and each cancellation; never lowered
    };

    Storage(std::string name, Executor& queue, DiagLog diagLog, Texts texts, std::function<void()> onInvalidate)
        : name(std::move(name)),
          queue(queue),
          diagLog(std::move(diagLog)),
          texts(std::move(texts)),
          onInvalidate(std::move(onInvalidate)) {}

    // The stored session, or a new one. Its caller holds the storage lock. Throws XPCError when the session cannot
    // be made or activated (a build without a team identifier cannot authenticate the service and makes none).
    std::shared_ptr<XPCSession> getOrCreateSession();

    // Takes the stored session out under a new generation, so that no handler of an earlier one clears the slot.
    std::shared_ptr<XPCSession> takeSession();

    const std::string name;
    Locked<Slot> slot;
    Executor& queue;
    const DiagLog diagLog;
    const Texts texts;
    const std::function<void()> onInvalidate;

private:
    std::shared_ptr<XPCSession> makeSession(std::uint64_t generation);
    void sessionCancelled(std::uint64_t generation, const XPCError& error);
};

std::shared_ptr<XPCSession> ServiceSession::Storage::getOrCreateSession() {
    std::uint64_t generation = 0;
    const auto existing = slot.withLock([&generation](Slot& current) {
        if (!current.session) generation = ++current.generation;
        return current.session;
    });
    if (existing) return existing;
    auto session = makeSession(generation);
    const bool stored = slot.withLock([&](Slot& current) {
        if (current.generation != generation) return false;
        current.session = session;
        return true;
    });
    if (!stored) session->cancel("superseded");
    return session;
}

std::shared_ptr<XPCSession> ServiceSession::Storage::makeSession(std::uint64_t generation) {
    if (texts.narratesCreation) {
        diagLog.debug("getOrCreateSession: creating new XPC session for service '" + name + "'");
    }
    auto session = std::make_shared<XPCSession>(name, [storage = weak_from_this(), generation](const XPCError& error) {
        if (const auto alive = storage.lock()) alive->sessionCancelled(generation, error);
    });
    // Without a team of its own the build cannot tell the service from an impostor: the requirement then admits
    // nobody and activation fails, so no session is made.
    if (texts.narratesCreation && !teamIdentifier()) {
        diagLog.notice("getOrCreateSession: this build has no team identifier, so the service cannot be authenticated");
    }
    session->setPeerRequirement(XPCPeerRequirement::isFromSameTeam());
    session->setTargetExecutor(queue);
    session->activate();
    if (texts.narratesCreation) diagLog.debug("getOrCreateSession: XPC session activated successfully");
    return session;
}

std::shared_ptr<XPCSession> ServiceSession::Storage::takeSession() {
    return slot.withLock([](Slot& current) {
        ++current.generation;
        return std::exchange(current.session, nullptr);
    });
}

void ServiceSession::Storage::sessionCancelled(std::uint64_t generation, const XPCError& error) {
    diagLog.warning(texts.cancelled + error.what());
    const bool wasCurrent = slot.withLock([&](Slot& current) {
        if (current.generation != generation || !current.session) return false;
        current.session = nullptr;
        return true;
    });
    if (wasCurrent) onInvalidate();
}

ServiceSession::ServiceSession(std::string serviceName, Executor& queue, DiagLog diagLog, Texts texts,
                               std::function<void()> onInvalidate)
    : storage_(std::make_shared<Storage>(std::move(serviceName), queue, std::move(diagLog), std::move(texts),
                                         std::move(onInvalidate))) {}

ServiceSession::~ServiceSession() {
    pending_->endAll();
    cancel("Session deinitialized");
}

void ServiceSession::cancel(const std::string& reason) {
    std::lock_guard lock(storageLock_);
    const auto session = storage_->takeSession();
    if (!session) return;
    storage_->onInvalidate();
    session->cancel(reason);
}

std::shared_ptr<XPCSession> ServiceSession::current() {
    try {
        std::lock_guard lock(storageLock_);
        return storage_->getOrCreateSession();
    } catch (const std::exception& error) {
        storage_->diagLog.error(storage_->texts.creationFailed + error.what());
        return nullptr;
    }
}

}  // namespace vell
