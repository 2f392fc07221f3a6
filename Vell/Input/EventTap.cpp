#include "Vell/Input/EventTap.h"

#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <mutex>
#include <set>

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

    std::optional<Event> deliver(const Event& event) {
        EventTap* tap = nullptr;
        {
            std::lock_guard lock(mutex);
            if (!attached) return event;
            tap = owner;
        }
        return callback(event, *tap);
    }
};

EventTap::EventTap(std::string label, const std::vector<EventType>& types, EventTapLocation location,
                   EventTapPlacement placement, EventTapOptions options, Callback callback)
    : EventTap(PlatformBinding::platform().events(), std::move(label), types, location, placement, options,
               std::move(callback)) {}

EventTap::EventTap(EventSystem& events, std::string label, const std::vector<EventType>& types,
                   EventTapLocation location, EventTapPlacement placement, EventTapOptions options, Callback callback)
    : label_(std::move(label)), location_(location), state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->callback = std::move(callback);
    LiveTaps& live = liveTaps();
    std::lock_guard registryLock(live.mutex);
    if (live.taps.size() >= kMaximumLiveTaps) {
        tapLog().error("Too many active EventTaps, rejecting creation of " + label_);
        return;
    }
    auto port = events.createTap(location, placement, options, maskOf(types),
                                 [state = std::weak_ptr(state_)](const Event& event) -> std::optional<Event> {
                                     const auto alive = state.lock();
                                     return alive ? alive->deliver(event) : std::optional(event);
                                 });
    if (!port) {
        tapLog().error("Error creating event tap \"" + label_ + "\"");
        return;
    }
    port->setEnabled(false);
    state_->port = std::move(port);
    live.taps.insert(state_.get());
}

EventTap::~EventTap() { invalidate(); }

bool EventTap::hasValidPort() const {
    std::lock_guard lock(state_->mutex);
    return state_->port != nullptr;
}

bool EventTap::isEnabled() const {
    std::lock_guard lock(state_->mutex);
    return state_->attached;
}

void EventTap::enable() {
    std::lock_guard lock(state_->mutex);
    if (!state_->port) return;
    state_->port->setEnabled(true);
    state_->attached = true;
}

void EventTap::disable() {
    std::lock_guard lock(state_->mutex);
    state_->attached = false;
    if (state_->port) state_->port->setEnabled(false);
}

void EventTap::invalidate() {
    std::unique_ptr<EventTapPort> port;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->invalidated) return;
        state_->invalidated = true;
        state_->attached = false;
        port = std::move(state_->port);
    }
    {
        LiveTaps& live = liveTaps();
        std::lock_guard registryLock(live.mutex);
        live.taps.erase(state_.get());
    }
    if (!port) return;
    port->setEnabled(false);
    port->invalidate();
}

std::size_t EventTap::liveTapCount() {
    LiveTaps& live = liveTaps();
    std::lock_guard lock(live.mutex);
    return live.taps.size();
}

}  // namespace vell
