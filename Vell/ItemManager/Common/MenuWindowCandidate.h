#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"

namespace vell {

// A window that may be an open menu of a menu-bar item.
struct MenuWindowCandidate {
    WindowID windowID = 0;
    Rect bounds;
};

}  // namespace vell
