#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"

#include <optional>

// Where the pointer is relative to a screen's menu bar, each asked of a new event at the moment of the call so
// callers pass no point. Show on click, hover, scroll and the context menu act only in empty menu-bar space;
// these are the geometric and accessibility parts of that question. None of them logs. Main thread.
//
// Two spaces meet here, sharing the x axis: AppKit's (origin at the primary screen's bottom left, y up) for
// screen frames and the notch, and the window server's (origin at the top left, y down) for window bounds and
// accessibility frames.
namespace vell::MenuBarHitTests {

// The pointer in the window server's space; none when no event could be made.
std::optional<Point> pointerLocation();
// The pointer in AppKit's space; none when no event could be made or there is no screen to flip it against.
std::optional<Point> unflippedPointerLocation();

// The screen's menu-bar band, every edge inside; false while the bar's height cannot be read.
bool isMouseInsideMenuBar(const Screen& screen);
// The notch, with the screen's top row inside it; false on a screen without one.
bool isMouseInsideNotch(const Screen& screen);
// Whether the pointer is on the menu-bar owner's menus: none when that cannot be told (no menu bar to ask, an
// unreadable menu frame, or frames that lie off this screen's band).
std::optional<bool> isMouseInsideApplicationMenu(const Screen& screen);
// The same from the cached menu frame, which on a notched screen ends at the notch.
bool isMouseInsideEstimatedApplicationMenu(const Screen& screen);
// The frame of the menu-bar owner's menu under the point (window-server space), if any.
std::optional<Rect> applicationMenuItemFrame(Point point);

}  // namespace vell::MenuBarHitTests
