/*
 * Installs system event monitors for a mask and hands what they see to the caller's handlers. Each
 * monitor is a handle on a shared state, which holds the handlers and owns up to two ports, one
 * per half; a half is installed while its port exists. The public calls take the state's mutex and
 * then use its `Locked` methods, while events reach the handlers without that mutex. A publisher's
 * `sink` builds on the same type, tying one monitor to each subscription.
 */
#include "Vell/Input/EventMonitor.h"

#include "Platform/Events/EventSystem.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <mutex>
#include <string>

namespace vell {

namespace {

const DiagLog& monitorLog() {
    static const DiagLog log("EventMonitor");
    return log;
}

std::string maskText(EventMask mask) { return std::to_string(static_cast<std::uint64_t>(mask)); }

}  // namespace

std::string_view text(EventMonitor::Scope scope) {
    switch (scope) {
    case EventMonitor::Scope::local: return "local";
    case EventMonitor::Scope::global: return "global";
    case EventMonitor::Scope::universal: return "universal";
    }
    return "local";
}

// The system's monitors are installed with handlers that reach this state weakly: once it is gone a local one
// delivers events unchanged and a global one does nothing.
struct EventMonitor::State : std::enable_shared_from_this<State> {
    State(EventSystem& events, Scope scope, EventMask mask, LocalHandler localHandler, GlobalHandler globalHandler)
        : scope(scope),
          mask(mask),
          localHandler(std::move(localHandler)),
          globalHandler(std::move(globalHandler)),
          events(events) {}

    const Scope scope;
    const EventMask mask;
    const LocalHandler localHandler;
    const GlobalHandler globalHandler;
    // Borrowed, not owned: the event system must outlive any start made through this state.
    EventSystem& events;
    // Guards the two ports; the scope, mask and handlers are const and are read without it.
    mutable std::mutex mutex;
    std::unique_ptr<EventMonitorPort> localPort;
    std::unique_ptr<EventMonitorPort> globalPort;

    bool wantsLocal() const { return scope != Scope::global; }
    bool wantsGlobal() const { return scope != Scope::local; }
    // A half the scope doesn't want counts as satisfied: for `local`, a set `localPort` and a null
    // `globalPort` give true. Only the presence of the ports is checked; the system is not asked.
    bool isRunningLocked() const { return (!wantsLocal() || localPort) && (!wantsGlobal() || globalPort); }

    std::unique_ptr<EventMonitorPort> installLocal() {
        // `weak_from_this` needs the state to be owned by a shared_ptr, hence `make_shared` at
        // each construction. A strong capture would let the installed handler keep alive the very
        // state that owns its port.
        auto port = events.addLocalMonitor(mask, [weak = weak_from_this()](const Event& event) -> std::optional<Event> {
            const auto state = weak.lock();
            return state ? state->localHandler(event) : std::optional(event);
        });
        if (!port) monitorLog().error("Failed to create local event monitor for mask " + maskText(mask));
        return port;
    }
    std::unique_ptr<EventMonitorPort> installGlobal() {
        auto port = events.addGlobalMonitor(mask, [weak = weak_from_this()](const Event& event) {
            if (const auto state = weak.lock()) state->globalHandler(event);
        });
        if (!port) monitorLog().error("Failed to create global event monitor for mask " + maskText(mask));
        return port;
    }
    // Both halves of a universal monitor or neither.
    void startLocked() {
        // A repeated start keeps the ports already installed.
        if (isRunningLocked()) return;
        auto local = wantsLocal() ? installLocal() : nullptr;
        if (wantsLocal() && !local) return;
        auto global = wantsGlobal() ? installGlobal() : nullptr;
        // Returning here destroys `local`, so a universal monitor whose global half is refused
        // keeps no local half; the members are assigned only once both wanted halves exist.
        if (wantsGlobal() && !global) return;
        localPort = std::move(local);
        globalPort = std::move(global);
    }
    void stopLocked() {
        // The handlers stay in the state, so a later start can install them again.
        localPort.reset();
        globalPort.reset();
    }
};

EventMonitor EventMonitor::local(EventSystem& events, EventMask mask, LocalHandler handler) {
    // The empty global handler is never called, as this scope installs no global half.
    return EventMonitor(std::make_shared<State>(events, Scope::local, mask, std::move(handler), nullptr));
}

EventMonitor EventMonitor::global(EventSystem& events, EventMask mask, GlobalHandler handler) {
    return EventMonitor(std::make_shared<State>(events, Scope::global, mask, nullptr, std::move(handler)));
}

EventMonitor EventMonitor::universal(EventSystem& events, EventMask mask, LocalHandler handler) {
    // Copies the handler in a statement of its own, before the call below moves it into the state.
    GlobalHandler observe = [handler](const Event& event) { static_cast<void>(handler(event)); };
    return EventMonitor(
        std::make_shared<State>(events, Scope::universal, mask, std::move(handler), std::move(observe)));
}

// Fills both handlers whatever the scope; the scope alone decides which are installed.
EventMonitor::EventMonitor(EventSystem& events, EventMask mask, Scope scope, GlobalHandler handler)
    : state_(std::make_shared<State>(events, scope, mask,
                                     [handler](const Event& event) -> std::optional<Event> {
                                         handler(event);
                                         return event;
                                     },
                                     handler)) {}

void EventMonitor::start() {
    const std::lock_guard lock(state_->mutex);
    state_->startLocked();
}

void EventMonitor::stop() {
    const std::lock_guard lock(state_->mutex);
    state_->stopLocked();
}

bool EventMonitor::isRunning() const {
    const std::lock_guard lock(state_->mutex);
    return state_->isRunningLocked();
}

EventMonitor::Scope EventMonitor::scope() const { return state_->scope; }

bool EventMonitor::restartIfNeeded() {
    // Held from the check to the final result, so no start or stop from another copy comes
    // between.
    const std::lock_guard lock(state_->mutex);
    if (state_->isRunningLocked()) return true;
    const std::string scopeText(text(state_->scope));
    monitorLog().warning(scopeText + " event monitor not running, attempting restart");
    state_->stopLocked();
    state_->startLocked();
    if (state_->isRunningLocked()) {
        monitorLog().info("Successfully restarted " + scopeText + " event monitor");
        return true;
    }
    monitorLog().error("Failed to restart " + scopeText + " event monitor after ensureRunning");
    return false;
}

Subscription EventMonitor::EventPublisher::sink(GlobalHandler receiver) const {
    // The receiver goes first when cancelled, so an event already on its way finds nobody.
    auto box = std::make_shared<GlobalHandler>(std::move(receiver));
    // The box is shared by the handler and the cancel action, so emptying it there is seen here;
    // an empty receiver is skipped by the same test.
    EventMonitor monitor(events_, mask_, scope_, [box](const Event& event) {
        if (*box) (*box)(event);
    });
    monitor.start();
    // The captured copy shares the monitor's state and keeps it alive after `sink` returns;
    // without it the ports would go with the local `monitor`.
    return Subscription([box, monitor]() mutable {
        *box = nullptr;
        monitor.stop();
    });
}

}  // namespace vell
