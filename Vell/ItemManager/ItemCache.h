#pragma once

#include "Vell/Items/MenuBarItem.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vell {

// The items of each section, left to right, on the display they were read from. A cache with a display has been
// published by a cache pass; the empty one without is what the item manager starts with.
struct ItemCache {
    std::map<MenuBarSectionName, std::vector<MenuBarItem>> storage;
    std::optional<std::uint32_t> displayID;

    bool operator==(const ItemCache&) const = default;

    // The items of the three sections: visible, then hidden, then always-hidden, each in its stored order.
    std::vector<MenuBarItem> managedItems() const;
    // One section's items; empty when the cache holds none for it.
    const std::vector<MenuBarItem>& items(MenuBarSectionName section) const;
};

}  // namespace vell
