#pragma once

#include "Platform/Geometry/Geometry.h"

#include <optional>

namespace vell {

// Whether a section's items fit in the menu bar beside the application menus: as they are, only once they are
// hidden, or not at all.
enum class InlineSpaceResult { fits, fitsWithApplicationMenusHidden, noRoom };

// What the room test compares; only x coordinates count, and AppKit's and the window server's agree on them.
struct InlineSpaceInputs {
    double screenMinX = 0;
    double rightLimit = 0;  // the right edge of the screen's visible frame
    std::optional<Rect> notchArea;
    std::optional<Rect> applicationMenuFrame;
    double requiredWidth = 0;
    bool mayHideApplicationMenus = false;
};

// Items must fit right of a notch plus a margin, so hiding the menus gains nothing on a notched screen; without
// a notch they may start right where the menus end, or at the screen's edge once the menus are hidden. A width
// of 0 or less always fits.
InlineSpaceResult inlineSpaceResult(const InlineSpaceInputs& inputs);

// The margin kept right of a notch.
inline constexpr double kNotchMargin = 24;

}  // namespace vell
