#include "Vell/Input/EventTap.h"

#include "Platform/Events/EventSystem.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace vell {

namespace {

const DiagLog& tapLog() {
    static const DiagLog log("EventTap");
    return log;
}

// The taps with a port, by their shared state.
struct LiveTaps {
    std::mutex mutex;
    std::set<const void*> taps;
};

LiveTaps& liveTaps() {
    static auto* const registry = new LiveTaps;
    return *registry;
}

EventMask maskOf(const std::vector<EventType>& types) {
    EventMask mask{};
    for (const EventType type : types) mask = mask | eventMaskBit(type);
    return mask;
}

}  // namespace

// Shared with the platform's callback, which may still be queued when the tap goes.
struct EventTap::State {
    mutable std::mutex mutex;
    std::unique_ptr<EventTapPort> port;  // the platform's tap; none when refused, failed or invalidated
    bool attached = false;                 // the run-loop source is in the main run loop
    bool invalidated = false;
    EventTap* owner = nullptr;
    Callback callback;
    std::string label;

    std::optional<Event> deliver(const Event& event) {
        if (event.type() == EventType::tapDisabledByTimeout) return reenable("timeout");
        if (event.type() == EventType::tapDisabledByUserInput) return reenable("user input");
        EventTap* tap = nullptr;
        {
            const std::lock_guard lock(mutex);
            if (!attached) return event;
            tap = owner;
        }
        return callback(event, *tap);
    }

    // The system's notice that it switched the tap off is answered by switching it on; it goes no further.
    std::optional<Event> reenable(std::string_view reason) {
        tapLog().warning("Event tap \"" + label + "\" was disabled by " + std::string(reason) + ", re-enabling");
        const std::lock_guard lock(mutex);
        if (!port) return std::nullopt;
        port->setEnabled(true);
        attached = true;
        return std::nullopt;
    }

    // Takes the port out, switched off if it ran; the caller releases it outside the lock.
    std::unique_ptr<EventTapPort> detach() {
        const std::lock_guard lock(mutex);
        if (std::exchange(attached, false) && port) port->setEnabled(false);
        return std::move(port);
    }
};

namespace {

void addLive(const void* tap) {
    LiveTaps& live = liveTaps();
    const std::lock_guard lock(live.mutex);
    live.taps.insert(tap);
}

void removeLive(const void* tap) {
    LiveTaps& live = liveTaps();
    const std::lock_guard lock(live.mutex);
    live.taps.erase(tap);
}

void release(std::unique_ptr<EventTapPort> port) {
    if (port) port->invalidate();
}

}  // namespace

EventTap::EventTap(EventSystem& events, std::string label, const std::vector<EventType>& types,
                   EventTapLocation location, EventTapPlacement placement, EventTapOptions options, Callback callback)
    : label_(std::move(label)),
      location_(location),
      events_(events),
      mask_(maskOf(types)),
      placement_(placement),
      options_(options),
      state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->callback = std::move(callback);
    state_->label = label_;
    if (liveTapCount() >= kMaximumLiveTaps) {
        tapLog().warning("Too many active EventTaps, rejecting creation of " + label_);
        return;
    }
    createPort("Error creating event tap ");
}

EventTap::~EventTap() { invalidate(); }

bool EventTap::createPort(std::string_view failureLine) {
    auto port = events_.createTap(location_, placement_, options_, mask_,
                                  [state = std::weak_ptr(state_)](const Event& event) -> std::optional<Event> {
                                      const auto alive = state.lock();
                                      return alive ? alive->deliver(event) : std::optional(event);
                                  });
    if (!port) {
        tapLog().error(std::string(failureLine) + "\"" + label_ + "\"");
        return false;
    }
    {
        const std::lock_guard lock(state_->mutex);
        state_->port = std::move(port);
    }
    addLive(state_.get());
    return true;
}

bool EventTap::hasValidPort() const {
    const std::lock_guard lock(state_->mutex);
    return state_->port && state_->port->isValid();
}

bool EventTap::isEnabled() const {
    const std::lock_guard lock(state_->mutex);
    return state_->attached;
}

// A running tap's port is already on; the system is not asked again.
void EventTap::start() {
    const std::lock_guard lock(state_->mutex);
    if (!state_->port || state_->attached) return;
    state_->port->setEnabled(true);
    state_->attached = true;
}

// A stopped tap's port is already off; the system is not asked again.
void EventTap::stop() {
    const std::lock_guard lock(state_->mutex);
    if (!std::exchange(state_->attached, false)) return;
    if (state_->port) state_->port->setEnabled(false);
}

bool EventTap::restartIfNeeded() {
    if (!ensureValid()) return false;
    // Running means the port on and the tap attached; a port that is on while the tap is detached delivers nothing.
    const std::lock_guard lock(state_->mutex);
    if (!state_->port) return false;
    if (!state_->attached || !state_->port->isEnabled()) {
        state_->port->setEnabled(true);
        state_->attached = true;
    }
    return true;
}

bool EventTap::ensureValid() {
    bool hasPort = false;
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->port && state_->port->isValid()) return true;
        if (state_->invalidated) {
            tapLog().warning("Event tap \"" + label_ + "\" was invalidated, cannot recreate");
            return false;
        }
        hasPort = state_->port != nullptr;
    }
    tapLog().warning("Event tap \"" + label_ + (hasPort ? "\" Mach port is invalid, attempting recreation"
                                                          : "\" has no Mach port, attempting creation"));
    return recreate();
}

// A tap that was running before runs again at once: left detached, its new port would deliver nothing while the
// checks took it for healthy.
bool EventTap::recreate() {
    removeLive(state_.get());
    bool wasRunning = false;
    {
        const std::lock_guard lock(state_->mutex);
        wasRunning = state_->attached;
    }
    release(state_->detach());
    if (liveTapCount() >= kMaximumLiveTaps) {
        tapLog().warning("Too many active EventTaps, cannot recreate \"" + label_ + "\"");
        return false;
    }
    if (!createPort("Failed to recreate event tap ")) return false;
    tapLog().info("Successfully recreated event tap \"" + label_ + "\"");
    if (wasRunning) start();
    return true;
}

void EventTap::invalidate() {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->invalidated) return;
        state_->invalidated = true;
    }
    removeLive(state_.get());
    release(state_->detach());
}

std::size_t EventTap::liveTapCount() {
    LiveTaps& live = liveTaps();
    const std::lock_guard lock(live.mutex);
    return live.taps.size();
}

}  // namespace vell
