/*
 * Builds the synthetic mouse input of an item move. One part lays out a drag as plain data,
 * subtypes with their points; another turns a type, a point and a window into an event ready to
 * post; the mapping from subtype to event type joins the two.
 */
#include "Vell/ItemManager/Moves/MoveGesture.h"

#include "Vell/ItemManager/Common/EventError.h"

#include <algorithm>

namespace vell {

EventType eventType(MoveSubtype subtype) {
    switch (subtype) {
        case MoveSubtype::mouseDown: return EventType::leftMouseDown;
        case MoveSubtype::mouseDragged: return EventType::leftMouseDragged;
        case MoveSubtype::mouseUp: break;
    }
    return EventType::leftMouseUp;
}

Event makeMoveEvent(EventSystem& events, const EventSource& source, EventType type, Point location, EventFlags flags,
                    WindowID window, const MenuBarItem& item) {
    auto created = events.createMouseEvent(source, type, location, MouseButton::left);
    if (!created) throw EventError(EventError::Kind::eventCreationFailure, item);
    Event event = std::move(*created);
    event.setFlags(flags);
    // The identity belongs to the event just created, so this stamp can only be written
    // afterwards.
    event.setIntegerField(EventField::eventSourceUserData, static_cast<std::int64_t>(event.identity()));
    for (const EventField field : {EventField::windowUnderMousePointer,
                                   EventField::windowUnderMousePointerThatCanHandleThisEvent,
                                   EventField::windowServerWindowNumber}) {
        event.setIntegerField(field, static_cast<std::int64_t>(window));
    }
    return event;
}

std::vector<MoveGesture::Step> MoveGesture::steps(int count, Point start, Point end) {
    const int dragged = std::max(count, 1);
    // One part more than the dragged steps keeps the last of them short of `end`: with `count` 3
    // from x = 0 to 100 they fall at 25, 50 and 75, and the step at 100 follows. A count of 0 or
    // less gives one step, halfway.
    const double parts = dragged + 1;
    std::vector<Step> list{{MoveSubtype::mouseDown, start}};
    for (int index = 1; index <= dragged; ++index) {
        list.push_back({MoveSubtype::mouseDragged,
                        {start.x + (end.x - start.x) * index / parts, start.y + (end.y - start.y) * index / parts}});
    }
    list.push_back({MoveSubtype::mouseDragged, end});
    list.push_back({MoveSubtype::mouseUp, end});
    return list;
}

}  // namespace vell
