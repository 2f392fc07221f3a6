#pragma once

#include "Platform/Events/EventSystem.h"
#include "Simulator/Link/Link.h"

#include <map>
#include <memory>
#include <optional>

namespace vell {

// Event posting, taps and event monitors of the simulated Mac, reached through a link; tap callbacks run on the link's push
// executor (the main run loop). Its taps must not outlive it.
class SimulatedEventSystem final : public EventSystem {
public:
    explicit SimulatedEventSystem(sim::Link& link);
    ~SimulatedEventSystem() override;
    SimulatedEventSystem(const SimulatedEventSystem&) = delete;
    SimulatedEventSystem& operator=(const SimulatedEventSystem&) = delete;

    void post(const Event& event, EventTapLocation location) override;
    std::unique_ptr<EventTapPort> createTap(EventTapLocation location, EventTapPlacement placement, EventTapOptions options,
                                        EventMask mask, EventTapCallback callback) override;
    std::unique_ptr<EventMonitorPort> addLocalMonitor(EventMask mask, LocalEventMonitorHandler handler) override;
    std::unique_ptr<EventMonitorPort> addGlobalMonitor(EventMask mask, GlobalEventMonitorHandler handler) override;
    double secondsSinceLastEventType(EventSourceStateID state, std::optional<EventType> type) override;
    double doubleClickInterval() override;
    EventFlags flagsState(EventSourceStateID state) override;
    bool buttonState(EventSourceStateID state, std::uint32_t button) override;
    std::optional<EventSource> createEventSource(EventSourceStateID state) override;
    std::optional<Event> createEvent() override;
    std::optional<Event> createMouseEvent(const EventSource& source, EventType type, Point location,
                                          MouseButton button) override;
    std::optional<Event> createNullEvent() override;

    // The callbacks of this process's taps and monitors. One removed from within its own callback still answers
    // the event it was given, as on a Mac: its removal reaches the simulated Mac after that verdict.
    struct Callbacks {
        std::map<std::uint64_t, EventTapCallback> byTap;
        std::optional<std::uint64_t> answering;
        bool answeringRemoved = false;
    };
    // An event a tap or monitor of this process is given; a sequence of 0 wants no verdict back.
    struct TappedEvent {
        std::uint64_t tap;
        std::uint64_t sequence;
        Event event;
    };

private:
    void answer(const TappedEvent& tapped);
    void sendVerdict(const TappedEvent& tapped, const std::optional<Event>& verdict);
    std::unique_ptr<EventMonitorPort> addMonitor(std::string_view scope, EventMask mask, EventTapCallback callback);

    sim::Link& link_;
    std::shared_ptr<Callbacks> callbacks_ = std::make_shared<Callbacks>();
    sim::Link::PushHandlerId pushHandler_;
};

}  // namespace vell
