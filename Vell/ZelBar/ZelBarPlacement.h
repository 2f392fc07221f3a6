#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

#include <optional>

namespace vell {

// What the bar's place follows, read by the panel as it places itself, all in AppKit's global space.
struct ZelBarPlacementInputs {
    Size panelSize;
    // Shown by hotkey with the hotkey location on: the bar follows the pointer.
    bool hotkeyLocationOverride = false;
    // None when no event could be made.
    std::optional<Point> pointer;
    Rect screenFrame;
    double menuBarHeight = 0;
    // The pointer is in the screen's menu bar where no item and no other interface is.
    bool isPointerInEmptyMenuBarSpace = false;
    // The middle across of the application's own icon's window; none when the icon or its frame is unknown.
    std::optional<double> iconMidX;
};

// Where the bar's bottom-left corner goes: centred on the pointer and held on the screen for the hotkey override,
// else one point below the menu bar, across as the location says and kept on the screen. A bar wider than the
// screen ends at its right edge. `dynamic` follows the pointer only while it is in empty menu-bar space.
Point zelBarOrigin(ZelBarLocation location, const ZelBarPlacementInputs& inputs);

}  // namespace vell
