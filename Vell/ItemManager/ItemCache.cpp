/*
 * Reads a section's items without adding an entry to the map, and joins the three sections into
 * one list.
 */
#include "Vell/ItemManager/ItemCache.h"

namespace vell {

std::vector<MenuBarItem> ItemCache::managedItems() const {
    std::vector<MenuBarItem> managed;
    for (const MenuBarSectionName section :
         {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        const auto& sectionItems = items(section);
        managed.insert(managed.end(), sectionItems.begin(), sectionItems.end());
    }
    return managed;
}

const std::vector<MenuBarItem>& ItemCache::items(MenuBarSectionName section) const {
    // Static, so the reference returned for a section without an entry stays valid after the call.
    static const std::vector<MenuBarItem> none;
    const auto found = storage.find(section);
    return found == storage.end() ? none : found->second;
}

}  // namespace vell
