/*
 * Accepts the visible control item outright; any other item must be hideable and neither a
 * resolved generic Control Center item, a system clone nor a control item.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

namespace vell {

bool MenuBarItemManager::isValidCacheItem(const MenuBarItem& item) {
    if (item.tag == MenuBarItemTag::visibleControlItem()) return true;
    if (!item.tag.canBeHidden()) return false;
    if (item.isResolvedControlCenterGenericItem()) return false;
    if (item.tag.title == MenuBarItemTag::systemCloneTitle) return false;
    return !item.tag.isControlItem();
}

}  // namespace vell
