#pragma once

#include "Vell/Items/MenuBarItem.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vell {

// The display names of the search list's items by tag, one for the whole application: a name is worked out once
// and kept, even when the item's name changes meanwhile, until the cache is emptied (at each new item cache, when
// the panel closes and after a rename). Main thread only.
class DisplayNameCache {
public:
    static DisplayNameCache& shared();

    // The stored name of the item's tag; else its display name among the running applications of `workspace`,
    // which is then stored.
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
};

}  // namespace vell
