#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Items/MenuBarItem.h"

#include <string_view>
#include <vector>

namespace vell {

// The endpoints of one move as read just now: the moving item, the destination's item, and the fresh item list
// both were found in.
struct CurrentMoveEndpoints {
    MenuBarItem source;
    MenuBarItem target;
    std::vector<MenuBarItem> snapshot;

    bool operator==(const CurrentMoveEndpoints&) const = default;
};

// One connected screen: its display and its bounds in the window server's global space.
struct MoveDisplayGeometry {
    DisplayID id = 0;
    Rect bounds;

    bool operator==(const MoveDisplayGeometry&) const = default;
};

// Where a checked endpoint lies: on the move's display, or parked in the bar's band left of the hidden dividers.
enum class MoveEndpointPlacement { onDisplay, offscreen };

// How one attempt posts its events. `sourceAnchoredTeleport` is chosen by the transport alone; `unsafePath`
// refuses the attempt.
enum class MoveStrategy { teleport, faithfulDrag, parkedTeleport, crossNotchTeleport, sourceAnchoredTeleport, unsafePath };

// Held or blocked: the system keeps such an item's window at exactly x = -1.
inline bool isParkedFrame(const Rect& frame) { return frame.minX() == -1.0; }

// The strategy's case name, as the transport's log lines write it.
std::string_view moveStrategyName(MoveStrategy strategy);

}  // namespace vell
