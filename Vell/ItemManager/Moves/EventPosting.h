#pragma once

#include "Platform/Events/Event.h"
#include "Platform/Events/EventTapLocation.h"

#include <array>
#include <string>

namespace vell {

class EventSystem;

// The one way the item manager's synthetic events leave the program, its clicks and moves and what its tap
// callbacks post alike: one DEBUG line "Posting <type> to <destination>" in the item manager's log, then the
// event goes to the process or the tap location through the event system. Cannot fail; an event the system drops
// shows only in the missing echo.
void post(EventSystem& events, const Event& event, const EventTapLocation& destination);

// The event type's text for log lines; "unknown event" for a type without one.
std::string eventTypeName(EventType type);

// The undocumented field the window server keeps the target window of an event in; synthesis sets it, with
// fields 91 and 92, to the window of the item aimed at.
inline constexpr EventField windowIDEventField = EventField::windowServerWindowNumber;

// The fields that tell one synthetic event from another when it comes back through a tap: the source's user
// data (unique per event), then the three window fields.
inline constexpr std::array<EventField, 4> eventIdentityFields = {
    EventField::eventSourceUserData, EventField::windowUnderMousePointer,
    EventField::windowUnderMousePointerThatCanHandleThisEvent, windowIDEventField};

// Whether two events carry the same values in every identity field.
bool isSameSyntheticEvent(const Event& first, const Event& second);

}  // namespace vell
