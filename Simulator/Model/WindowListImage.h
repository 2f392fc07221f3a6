#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Simulator/Protocol/ItemImage.h"
#include "Simulator/Model/World.h"

#include <optional>
#include <vector>

namespace vell::sim {

// The window server's image of a list of windows: exactly those of them that exist now, on screen or not, back to
// front as they are stacked, over `bounds` (global points) or, without bounds, over their union, at the backing
// scale of the first one's display. None when none of them exists, or when the area is empty or more than 16384
// pixels on a side.
std::optional<ItemImage> renderWindowListImage(const World& world, const std::vector<WindowNumber>& windows,
                                               const std::optional<Rect>& bounds);

}  // namespace vell::sim
