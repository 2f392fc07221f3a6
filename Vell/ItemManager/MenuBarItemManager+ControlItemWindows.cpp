/*
 * Picks out of a given item list the items that divide the menu bar's sections, by matching the
 * window of each section's control item against the items' window IDs. The hidden divider is
 * required for a result, while the always-hidden one may be absent.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/App/AppState.h"
#include "Vell/ItemManager/ControlItem.h"
#include "Vell/ItemManager/ControlItemPair.h"
#include "Vell/MenuBar/MenuBarManager.h"

#include <algorithm>

namespace vell {

std::optional<ControlItemPair> MenuBarItemManager::controlItemPair(const std::vector<MenuBarItem>& items) const {
    const AppState* state = appState.get();
    const MenuBarManager* menuBar = state ? state->menuBarManager() : nullptr;
    if (!menuBar) return std::nullopt;
    const auto dividerItem = [&](MenuBarSectionName name) -> std::optional<MenuBarItem> {
        const MenuBarSection* section = menuBar->section(name);
        // A section that doesn't exist and a control item without a window both end up as no
        // divider.
        const auto window = section ? section->controlItem().window.get() : std::nullopt;
        if (!window) return std::nullopt;
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const MenuBarItem& item) { return item.windowID == *window; });
        return found == items.end() ? std::nullopt : std::optional(*found);
    };
    auto hidden = dividerItem(MenuBarSectionName::hidden);
    if (!hidden) return std::nullopt;
    // The always-hidden divider goes in as found or as nullopt, so callers must check it before
    // use.
    return ControlItemPair{std::move(*hidden), dividerItem(MenuBarSectionName::alwaysHidden),
                           ControlItemPair::Resolution::identity};
}

}  // namespace vell
