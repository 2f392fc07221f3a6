#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/CGError.h"

namespace vell {

// The pointer and its cursor.
class Cursor {
public:
    virtual ~Cursor() = default;

    // Where the pointer is, in the window server's global space.
    virtual Point location() = 0;
    // Moves the pointer without making an event.
    virtual CGError warp(Point location) = 0;
    // Hiding is counted: the cursor shows again once shown as often as it was hidden.
    virtual CGError hide() = 0;
    virtual CGError show() = 0;
    virtual bool isVisible() = 0;
};

}  // namespace vell
