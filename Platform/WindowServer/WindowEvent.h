#pragma once

#include "Platform/Events/Event.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"

namespace vell {

// An event the window server hands to one of the application's own windows, after every tap and monitor has
// seen it: the person's mouse over the window, at `location` in points from the window's top-left corner; or a
// key typed while the application is active, for no window in particular (`window` 0), which its key window takes.
struct WindowEvent {
    WindowID window = 0;
    Point location;
    Event event;

    bool operator==(const WindowEvent&) const = default;
};

}  // namespace vell
