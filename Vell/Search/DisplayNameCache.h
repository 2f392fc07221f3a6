#pragma once

#include "Vell/Items/MenuBarItem.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vell {

// The display names of the search list's items by tag, one for the whole application: a name is worked out once
// and kept, even when the item's name changes meanwhile, until the cache is emptied (at each new item cache, when
// the panel closes and after a rename). The names of the items the list may hold are worked out together, so that
// two of its rows read alike only when their items are the same. Main thread only.
class DisplayNameCache {
public:
    static DisplayNameCache& shared();

    // The items the list may hold, whose names are told apart from each other's; kept when the names are emptied.
    void setListableItems(std::vector<MenuBarItem> items) { listable_ = std::move(items); }
    // The stored name of the item's tag; else the names of the listable items among the running applications of
    // `workspace` are worked out and stored, or, for an item that is not listable, its display name alone.
    std::string cachedDisplayName(const MenuBarItem& item, Workspace& workspace);
    void removeAll() {
        names_.clear();
        ++generation_;
    }
    // Counts the emptyings, so that what a reader built from the names can tell when to build it again.
    std::uint64_t generation() const { return generation_; }

private:
    std::unordered_map<MenuBarItemTag, std::string> names_;
    std::uint64_t generation_ = 0;
    std::vector<MenuBarItem> listable_;
};

}  // namespace vell
