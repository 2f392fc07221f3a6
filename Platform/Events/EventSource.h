#pragma once

#include "Platform/Events/Event.h"

namespace vell {

// Where synthetic events say they come from. Events made from a source carry its state identifier; the
// local-events settings are kept for whoever asks and change nothing in the simulated Mac.
class EventSource {
public:
    explicit EventSource(EventSourceStateID state) : state_(state) {}

    EventSourceStateID stateID() const { return state_; }

    Event mouseEvent(EventType type, Point location, MouseButton button) const {
        Event event = Event::mouse(type, location, button);
        event.setIntegerField(EventField::eventSourceStateID, static_cast<std::int64_t>(state_));
        return event;
    }

    void setLocalEventsSuppressionInterval(double seconds) { suppressionInterval_ = seconds; }
    double localEventsSuppressionInterval() const { return suppressionInterval_; }

private:
    EventSourceStateID state_;
    double suppressionInterval_ = 0.25;
};

}  // namespace vell
