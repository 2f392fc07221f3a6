#pragma once

#include "Platform/Events/EventSystem.h"
#include "Simulator/Link/Link.h"

#include <map>
#include <memory>
#include <mutex>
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
    double secondsSinceLastEventOfTypes(EventSourceStateID state, EventMask types) override;
    double doubleClickInterval() override;
    EventFlags flagsState(EventSourceStateID state) override;
    bool buttonState(EventSourceStateID state, std::uint32_t button) override;
    std::optional<EventSource> createEventSource(EventSourceStateID state) override;
    std::optional<Event> createEvent() override;
    std::optional<Event> createMouseEvent(const EventSource& source, EventType type, Point location,
                                          MouseButton button) override;
    std::optional<Event> createNullEvent() override;

    // The callbacks of this process's taps and monitors. One removed while its callback runs still answers the
    // event it was given, as on a Mac: its removal reaches the simulated Mac after that verdict. Taps are made and
    // removed on any thread while the main loop answers, so all of it is read and written under the mutex, which
    // no callback runs under.
    struct Callbacks {
        std::mutex mutex;
        std::map<std::uint64_t, EventTapCallback> byTap;
        std::optional<std::uint64_t> answering;
        bool answeringRemoved = false;

        // The callback answering an event, and the one it interrupted, which answers again once it ends.
        struct Turn {
            EventTapCallback callback;
            std::optional<std::uint64_t> outer;
            bool outerRemoved = false;
        };

        void add(std::uint64_t tap, EventTapCallback callback);
        // Forgets the tap; false when its callback runs, whose end then removes it from the simulated Mac.
        bool removeUnlessAnswering(std::uint64_t tap);
        // The tap's callback, now answering; none for a tap this process no longer has.
        std::optional<Turn> beginAnswer(std::uint64_t tap);
        // Whether the tap was removed while its callback answered.
        bool endAnswer(const Turn& turn);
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
    double secondsSinceLastInput(nlohmann::json arguments);

    sim::Link& link_;
    std::shared_ptr<Callbacks> callbacks_ = std::make_shared<Callbacks>();
    sim::Link::PushHandlerId pushHandler_;
};

}  // namespace vell
