#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"

#include <functional>

namespace vell {

// The item cache as the menu bar reads it: the items of each section as last read, a word after each change,
// whether items were ejected past the notch, and whether a menu of an item is open. The item manager, which keeps
// the cache, answers. Main thread only.
class ItemCacheSource {
public:
    virtual const ItemCache& currentItemCache() const = 0;
    // Runs `observer` after every change of the cache, until the subscription ends.
    virtual Subscription observeItemCache(std::function<void()> observer) const = 0;
    virtual bool hasItemsEjectedPastNotch() const = 0;
    // Whether a menu of a menu-bar item is open (MenuBarItemManager::isAnyItemMenuOpen).
    virtual Task<bool> isAnyItemMenuOpen() = 0;

protected:
    ~ItemCacheSource() = default;
};

}  // namespace vell
