#pragma once

#include "Platform/Events/EventMonitorPort.h"
#include "Platform/Events/EventSource.h"
#include "Platform/Events/EventTapPort.h"
#include "Platform/Events/EventTapLocation.h"

#include <memory>

namespace vell {

// Posting synthetic events, tapping the event stream and monitoring what reaches the processes.
class EventSystem {
public:
    virtual ~EventSystem() = default;

    // Events arrive one at a time, in the order they were posted.
    virtual void post(const Event& event, EventTapLocation location) = 0;
    // A tap for the event types in `mask`, switched off; none when it cannot be made.
    virtual std::unique_ptr<EventTapPort> createTap(EventTapLocation location, EventTapPlacement placement,
                                                EventTapOptions options, EventMask mask, EventTapCallback callback) = 0;
    // Monitors of the events of `mask` the window server hands to this process (local) or to any other (global);
    // none when the system refuses one.
    virtual std::unique_ptr<EventMonitorPort> addLocalMonitor(EventMask mask, LocalEventMonitorHandler handler) = 0;
    virtual std::unique_ptr<EventMonitorPort> addGlobalMonitor(EventMask mask, GlobalEventMonitorHandler handler) = 0;
    // What the person's input looks like through an event-source state: the seconds since their last input of
    // the type (any type with none), the modifier keys they hold, and whether they hold mouse button `button`
    // (0 to 31). Synthetic events count for none of these.
    virtual double secondsSinceLastEventType(EventSourceStateID state, std::optional<EventType> type) = 0;
    // The least of those seconds over the types of `types`, asked at once.
    virtual double secondsSinceLastEventOfTypes(EventSourceStateID state, EventMask types) = 0;
    virtual EventFlags flagsState(EventSourceStateID state) = 0;
    virtual bool buttonState(EventSourceStateID state, std::uint32_t button) = 0;
    // A source for synthetic events of `state`; none when the system cannot make one.
    virtual std::optional<EventSource> createEventSource(EventSourceStateID state) = 0;
    // An event of no source and no type, located where the pointer is; none when the pointer cannot be read.
    virtual std::optional<Event> createEvent() = 0;
    // The events the program makes to post: a mouse event from `source`, carrying its state, and a null event of
    // no source (a marker in the event stream); none when the system cannot make one.
    virtual std::optional<Event> createMouseEvent(const EventSource& source, EventType type, Point location,
                                                  MouseButton button) = 0;
    virtual std::optional<Event> createNullEvent() = 0;
    // The person's setting for how soon a second click counts as a double click, in seconds.
    virtual double doubleClickInterval() = 0;
};

}  // namespace vell
