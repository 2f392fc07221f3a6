/*
 * Posts synthetic events with a log line for each, names event types for the log and tells whether
 * two events are the same synthetic one. post() logs before it hands the event over, using
 * eventTypeName() for the text. An event that comes back through a tap can be matched with
 * isSameSyntheticEvent(), which looks at four identity fields and nothing else.
 */
#include "Vell/ItemManager/Moves/EventPosting.h"

#include "Platform/Events/EventSystem.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <algorithm>

namespace vell {

void post(EventSystem& events, const Event& event, const EventTapLocation& destination) {
    // Made on the first call and shared by later ones, under the item manager's log name.
    static const DiagLog log("MenuBarItemManager");
    log.debug("Posting " + eventTypeName(event.type()) + " to " + destination.description());
    events.post(event, destination);
}

std::string eventTypeName(EventType type) {
    switch (type) {
        case EventType::null: return "null event";
        case EventType::leftMouseDown: return "leftMouseDown event";
        case EventType::leftMouseUp: return "leftMouseUp event";
        case EventType::rightMouseDown: return "rightMouseDown event";
        case EventType::rightMouseUp: return "rightMouseUp event";
        case EventType::mouseMoved: return "mouseMoved event";
        case EventType::leftMouseDragged: return "leftMouseDragged event";
        case EventType::rightMouseDragged: return "rightMouseDragged event";
        case EventType::mouseExited: return "mouseExited event";
        case EventType::keyDown: return "keyDown event";
        case EventType::keyUp: return "keyUp event";
        case EventType::flagsChanged: return "flagsChanged event";
        case EventType::scrollWheel: return "scrollWheel event";
        case EventType::tabletPointer: return "tabletPointer event";
        case EventType::tabletProximity: return "tabletProximity event";
        case EventType::otherMouseDown: return "otherMouseDown event";
        case EventType::otherMouseUp: return "otherMouseUp event";
        case EventType::otherMouseDragged: return "otherMouseDragged event";
        case EventType::tapDisabledByTimeout: return "tapDisabledByTimeout event";
        case EventType::tapDisabledByUserInput: return "tapDisabledByUserInput event";
    }
    // Reached by a value outside the cases above, such as a raw number cast to the type.
    return "unknown event";
}

bool isSameSyntheticEvent(const Event& first, const Event& second) {
    // Stops at the first field that differs; the event type plays no part.
    return std::ranges::all_of(eventIdentityFields, [&](EventField field) {
        return first.integerField(field) == second.integerField(field);
    });
}

}  // namespace vell
