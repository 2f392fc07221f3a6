#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/Items/MenuBarItem.h"

#include <optional>
#include <vector>

namespace vell {

// The layout the saved layout and the profiles want the menu bar to have, and what is read off the current one.
struct DesiredLayout {
    // Whether an item lies left of the hidden divider: its right edge at or left of the divider frame's left edge.
    static bool liesLeftOfHiddenDivider(const MenuBarItem& item, const Rect& hiddenFrame) {
        return item.bounds.maxX() <= hiddenFrame.minX();
    }

    // The application's own icon (the visible control item), the first in `items` that lies left of the hidden
    // divider; none when it lies elsewhere or is missing.
    static std::optional<MenuBarItem> vellIconLeftOfHiddenDivider(const std::vector<MenuBarItem>& items,
                                                                  const Rect& hiddenFrame);
};

}  // namespace vell
