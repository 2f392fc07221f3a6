/*
 * Sorts the items a pass has collected into sections, leaving out those isValidCacheItem refuses,
 * and publishes them as the item cache before the order built from it is saved.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/CacheContext.h"
#include "Vell/ItemManager/CachePassState.h"

namespace vell {

void MenuBarItemManager::publishCache(const CachePassState& pass) {
    // Needs pass.controlItems to hold a pair, which is dereferenced here.
    CacheContext context(*pass.controlItems, pass.displayID);
    for (const MenuBarItem& item : pass.items) {
        if (isValidCacheItem(item)) context.cache.storage[context.section(item)].push_back(item);
    }
    itemCache.set(std::move(context.cache));
    completedCacheCycles.set(completedCacheCycles.get() + 1);
    if (!pass.options.suppressAutomaticMoves) countCollapsedHiddenSection(context, *pass.controlItems);
    if (!pass.options.suppressSavedOrderPersistence) saveSectionOrder();
}

}  // namespace vell
