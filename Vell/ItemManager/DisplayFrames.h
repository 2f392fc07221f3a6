#pragma once

#include "Platform/Geometry/Geometry.h"

#include <span>
#include <vector>

namespace vell {

// The frame of every screen's display, in screen order, in the window server's global space.
std::vector<Rect> displayFrames();

// Whether a frame stands on some display: its left edge, halfway down, lies on one of `displays`.
bool isOnSomeDisplay(const Rect& frame, std::span<const Rect> displays);
// The same over the displays of every screen now.
bool isOnSomeDisplay(const Rect& dividerFrame);

}  // namespace vell
