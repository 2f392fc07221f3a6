#pragma once

#include "Platform/Geometry/Geometry.h"

#include <optional>

namespace vell {

// What the overflow check compares, x coordinates only.
struct ApplicationMenusOverflowInputs {
    Rect referenceControlItem;  // the zero rectangle when there is none
    double sectionWidth = 0;    // the cached widths of the reference section's items
    Rect applicationMenuFrame;
    double visibleMaxX = 0;
    std::optional<Rect> notchArea;
};

// Whether the shown section reaches further than the room right of the application menus: the reference control
// item's left edge plus the section's width, less the menus' right edge, against the visible frame's right edge
// less the menus' right edge; with the menus' end right of a notch's left edge, the room is what lies right of
// the notch plus what lies between the menus and the notch.
bool applicationMenusOverflow(const ApplicationMenusOverflowInputs& inputs);

}  // namespace vell
