/*
 * Finds a display name by item tag and, on a miss, works out the names of all listable items
 * together when the item is one of them.
 */
#include "Vell/Search/DisplayNameCache.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

DisplayNameCache& DisplayNameCache::shared() {
    static DisplayNameCache cache;
    return cache;
}

std::string DisplayNameCache::cachedDisplayName(const MenuBarItem& item, Workspace& workspace) {
    requireMainActor();
    if (const auto found = names_.find(item.tag); found != names_.end()) return found->second;
    if (MenuBarItem::first(item.tag, listable_)) {
        std::vector<std::string> names = MenuBarItem::distinctDisplayNames(listable_, workspace);
        for (std::size_t index = 0; index < listable_.size(); ++index) {
            // Names and items match by index. A name already stored wins, so one handed out
            // earlier stays until removeAll.
            names_.try_emplace(listable_[index].tag, std::move(names[index]));
        }
        return names_.at(item.tag);
    }
    return names_.emplace(item.tag, item.displayName(workspace)).first->second;
}

}  // namespace vell
