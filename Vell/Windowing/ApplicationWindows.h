#pragma once

#include "Platform/Geometry/Geometry.h"

#include <string_view>

class QWidget;

namespace vell {

// The application's window whose identifier (its object name) is exactly `identifier`; none when no window
// has it. Windows without an identifier never match. Identifiers name one window each: Qt keeps no order
// among top-level windows to choose by. Main actor.
QWidget* windowWithIdentifier(std::string_view identifier);
// The same window while it is visible; none while it is hidden. What asks needs no widget of its own: it hands
// the window on, to a sheet or to the screens' lookup.
QWidget* visibleWindowWithIdentifier(std::string_view identifier);
// The window's frame with its title bar, in the displays' global coordinates as Qt places windows (the window
// server's, origin at the top left).
Rect globalFrame(const QWidget& window);

}  // namespace vell
