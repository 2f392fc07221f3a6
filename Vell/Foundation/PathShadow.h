#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Platform/Graphics/NSBezierPath.h"

namespace vell {

// Draws the path filled in black with a shadow of the colour blurred over `radius` into the current graphics
// context, clipped to the path's bounds grown by the radius; the context's state is left as it was. Does
// nothing without a current context. Main thread, where the user interface draws.
void drawShadow(const NSBezierPath& path, const CGColor& color, double radius);

}  // namespace vell
