#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Vell/Items/MenuBarItem.h"

#include <optional>
#include <vector>

namespace vell::LayoutSolver {

// Whether an item lies left of the hidden divider: its right edge at or left of the divider frame's left edge.
inline bool liesLeftOfHiddenDivider(const MenuBarItem& item, const Rect& hiddenBounds) {
    return item.bounds.maxX() <= hiddenBounds.minX();
}

// The application's own icon (the visible control item), the first in `items` that lies left of the hidden
// divider; none when it lies elsewhere or is missing.
std::optional<MenuBarItem> vellIconLeftOfHiddenSection(const std::vector<MenuBarItem>& items, const Rect& hiddenBounds);

}  // namespace vell::LayoutSolver
