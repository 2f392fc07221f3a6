#pragma once

#include "Platform/Events/EventConstants.h"
#include "Platform/Events/Event.h"
#include "Platform/Events/EventSource.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Geometry/Geometry.h"
#include "Vell/Items/MenuBarItem.h"

#include <memory>
#include <vector>

namespace vell {

class PressReleaseGuard;

// The kinds of mouse step of a move, with the event types they are posted as.
enum class MoveSubtype { mouseDown, mouseDragged, mouseUp };
EventType eventType(MoveSubtype subtype);

// One mouse event of a move of `item` from `source`, left button: with `flags` only, its own identity in field
// 42, so that it is recognised when it comes back, and `window` in fields 91, 92 and 51. Throws
// eventCreationFailure when the system cannot make it.
Event makeMoveEvent(EventSystem& events, const EventSource& source, EventType type, Point location, EventFlags flags,
                    WindowID window, const MenuBarItem& item);

// A Command-drag as a person makes it: press, a few dragged steps towards the end, release.
namespace MoveGesture {

struct Step {
    MoveSubtype subtype;
    Point point;

    bool operator==(const Step&) const = default;
};

// A press at `start`, `count` dragged steps evenly between start and end (at least one), a dragged step at
// `end`, and a release there: count + 3 steps. Pure.
std::vector<Step> steps(int count, Point start, Point end);

}  // namespace MoveGesture

// What the transport hands to a faithful drag for one attempt: the moving item, the source every event is made
// from, where the item stood, the press it prepared and the guard it armed for that press.
struct FaithfulDragContext {
    MenuBarItem item;
    EventSource source;
    Point startOrigin;
    Event openingEvent;
    std::shared_ptr<PressReleaseGuard> releaseGuard;
};

}  // namespace vell
