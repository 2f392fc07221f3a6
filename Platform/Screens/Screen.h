#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <optional>
#include <string>

namespace vell {

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// A screen as AppKit describes it. Frames are in AppKit's global space (see ScreenCoordinates.h): origin at the
// bottom-left corner of the primary screen, y up.
struct Screen {
    DisplayID displayID = 0;  // the "NSScreenNumber" of the screen's device description
    std::string localizedName;
    Rect frame;
    Rect visibleFrame;  // the frame without the menu bar
    double backingScaleFactor = 1;
    // The parts of the top edge left and right of a notch; both absent without one.
    std::optional<Rect> auxiliaryTopLeftArea;
    std::optional<Rect> auxiliaryTopRightArea;
    EdgeInsets safeAreaInsets;

    bool operator==(const Screen&) const = default;
};

}  // namespace vell
