#pragma once

#include "Platform/Events/EventSource.h"
#include "Platform/Events/EventTap.h"
#include "Platform/Events/EventTapLocation.h"

#include <memory>

namespace vell {

// Posting synthetic events and tapping the event stream.
class EventSystem {
public:
    virtual ~EventSystem() = default;

    // Events arrive one at a time, in the order they were posted.
    virtual void post(const Event& event, EventTapLocation location) = 0;
    // A tap for the event types in `mask`; none when it cannot be made.
    virtual std::unique_ptr<EventTap> createTap(EventTapLocation location, EventTapPlacement placement,
                                                EventTapOptions options, EventMask mask, EventTapCallback callback) = 0;
    // Seconds since the person last gave input of the type (any type with none).
    virtual double secondsSinceLastEventType(std::optional<EventType> type) = 0;
    // A source for synthetic events of `state`; none when the system cannot make one.
    virtual std::optional<EventSource> createEventSource(EventSourceStateID state) = 0;
};

}  // namespace vell
