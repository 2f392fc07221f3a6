#pragma once

#include "Platform/Geometry/Geometry.h"

#include <vector>

namespace vell {

// The frame of every screen's display, in screen order, in the window server's global space.
std::vector<Rect> displayFrames();

// Whether a divider at that frame stands on some display: its left edge, halfway down, lies on one.
bool isOnSomeDisplay(const Rect& dividerFrame);

}  // namespace vell
