/*
 * Finds the application's own icon when it stands on the wrong side of the hidden divider, and
 * returns a copy of it. With the divider's left edge at 500, an icon ending at 500 is found and
 * one ending at 501 is not.
 */
#include "Vell/ItemManager/Common/LayoutSolver+LeftOfHiddenDivider.h"

#include <algorithm>

namespace vell::LayoutSolver {

std::optional<MenuBarItem> vellIconLeftOfHiddenSection(const std::vector<MenuBarItem>& items, const Rect& hiddenBounds) {
    const auto icon = std::ranges::find_if(items, [&](const MenuBarItem& item) {
        return item.tag == MenuBarItemTag::visibleControlItem() && liesLeftOfHiddenDivider(item, hiddenBounds);
    });
    if (icon == items.end()) return std::nullopt;
    return *icon;
}

}  // namespace vell::LayoutSolver
