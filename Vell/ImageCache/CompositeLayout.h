#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Geometry/RectOperations.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Items/MenuBarItem.h"

#include <map>
#include <utility>
#include <vector>

namespace vell {

// Item windows captured as one composite and cut into one picture each, in the window server's space (y down).
// The composite of the windows covers the union of their frames.
struct CompositeLayout {
    // The windows in the order they were added, one entry per item.
    std::vector<WindowID> windowIDs;
    // Each window's item and frame; a later item of the same window takes the earlier one's place.
    std::map<WindowID, std::pair<MenuBarItem, Rect>> byWindow;
    Rect unionFrame = kNullRect;

    // Adds the item when its frame has some width and height; false, adding nothing, otherwise.
    bool add(const MenuBarItem& item, const Rect& frame);

    // The picture of `frame` cut out of `composite`, taken at `scale`, and copied into a bitmap of its own so that
    // it keeps no part of the composite alive; none when nothing of the frame lies in the composite.
    ImageRef cut(const CGImage& composite, const Rect& frame, double scale) const;
};

}  // namespace vell
