/*
 * Picks out the application's own icon from a list of items when its whole frame lies left of the
 * hidden divider, and hands back a copy.
 */
#include "Vell/ItemManager/DesiredLayout.h"

#include <algorithm>

namespace vell {

std::optional<MenuBarItem> DesiredLayout::vellIconLeftOfHiddenDivider(const std::vector<MenuBarItem>& items,
                                                                     const Rect& hiddenFrame) {
    const auto icon = std::ranges::find_if(items, [&](const MenuBarItem& item) {
        return item.tag == MenuBarItemTag::visibleControlItem() && liesLeftOfHiddenDivider(item, hiddenFrame);
    });
    if (icon == items.end()) return std::nullopt;
    return *icon;
}

}  // namespace vell
