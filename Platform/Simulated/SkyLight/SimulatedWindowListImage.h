#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Simulator/Link/Link.h"

#include <vector>

namespace vell {

// The window-list image of the simulated Mac, asked for over `link` from the window list as it is now; null when
// the call fails or its answer cannot be read. Throws sim::LinkError when the simulator is gone. The option bits
// change nothing there.
ImageRef simulatedWindowListImage(sim::Link& link, const Rect& bounds, const std::vector<WindowID>& windows);

}  // namespace vell
