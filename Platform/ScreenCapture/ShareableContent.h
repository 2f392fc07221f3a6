#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace vell {

// A display that can be captured. Frames are in the window server's global space, in points.
struct ShareableDisplay {
    DisplayID displayID = 0;
    Rect frame;
    // Pixels per point of the display's backing store.
    double pointPixelScale = 1;
    bool operator==(const ShareableDisplay&) const = default;
};

// A window that can be captured.
struct ShareableWindow {
    WindowID windowID = 0;
    Rect frame;
    std::optional<std::string> title;
    std::int32_t windowLayer = 0;
    bool isOnScreen = false;
    ProcessID owningProcessID = 0;
    bool operator==(const ShareableWindow&) const = default;
};

// The displays and windows that could be captured when the content was fetched, each in the window server's
// order.
struct ShareableContent {
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableWindow> windows;
    bool operator==(const ShareableContent&) const = default;
};

// What a content request leaves out. The plain request for the current content takes the defaults.
struct ShareableContentOptions {
    bool excludingDesktopWindows = false;
    bool onScreenWindowsOnly = true;
};

}  // namespace vell
