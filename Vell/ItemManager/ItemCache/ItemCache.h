#pragma once

#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace vell {

// The items of each section, left to right, on the display they were read from. A cache with a display has been
// published by a cache pass; the empty one without is what the item manager starts with. A section without an
// entry counts as empty, yet a cache holding an empty list for a section differs from one without it; a tag
// occurs at most once in a published cache.
struct ItemCache {
    // Where an item stands: its section and its index in that section's list.
    struct Address {
        MenuBarSectionName section;
        std::size_t index;

        bool operator==(const Address&) const = default;
    };

    std::map<MenuBarSectionName, std::vector<MenuBarItem>> storage;
    std::optional<std::uint32_t> displayID;

    // Same sections, lists equal item by item in order, same display.
    bool operator==(const ItemCache&) const = default;
    // Agrees with ==; the sections are folded in independently of their order.
    std::size_t hash() const;

    // The items of the three sections: visible, then hidden, then always-hidden, each in its stored order.
    std::vector<MenuBarItem> managedItems() const;
    // One section's items; empty when the cache holds none for it.
    const std::vector<MenuBarItem>& items(MenuBarSectionName section) const;
    // The first item with an equal tag; none when no section holds one.
    std::optional<Address> address(const MenuBarItemTag& tag) const;
    // Puts `item` beside the destination's item: a divider's neighbour goes to the near end of the section on
    // that side (right of a divider: the first item right of it; left of it: the last item left of it), any other
    // neighbour's item goes before or after that item in its list. A neighbour the cache does not hold changes
    // nothing; a section list that is missing is made.
    void insert(MenuBarItem item, const MoveDestination& destination);

    // The index of the first item in `items` whose tag equals `tag`.
    static std::optional<std::size_t> firstIndex(const MenuBarItemTag& tag, std::span<const MenuBarItem> items);
};

}  // namespace vell

template <>
struct std::hash<vell::ItemCache> {
    std::size_t operator()(const vell::ItemCache& cache) const noexcept { return cache.hash(); }
};
