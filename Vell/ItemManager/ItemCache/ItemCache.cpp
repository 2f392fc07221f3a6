/*
 * Looks up, hashes and edits the per-section lists of a cache. Reading goes through `items` and
 * `address`, which leave the map as it is, while `insert` may add a section to it. An insertion
 * first asks whether the neighbour is a divider, which decides the section by itself, and only
 * otherwise searches the lists for the neighbour's place.
 */
#include "Vell/ItemManager/ItemCache/ItemCache.h"

#include "Shared/WindowServer/HashCombine.h"

#include <algorithm>
#include <string_view>

namespace vell {

namespace {

// Where an item goes when its neighbour is one of the dividers: the section on that side, and whether at its
// front (the first item right of the divider) or its back (the last item left of it).
struct DividerSide {
    MenuBarSectionName section;
    bool atFront;
};

// None means the neighbour is not a divider, so its own place in the cache has to be found.
std::optional<DividerSide> dividerSide(const MoveDestination& destination) {
    const bool right = destination.side == MoveDestination::Side::rightOfItem;
    const MenuBarItemTag& neighbour = destination.item.tag;
    if (neighbour == MenuBarItemTag::hiddenControlItem()) {
        return right ? DividerSide{MenuBarSectionName::visible, true} : DividerSide{MenuBarSectionName::hidden, false};
    }
    if (neighbour == MenuBarItemTag::alwaysHiddenControlItem()) {
        return right ? DividerSide{MenuBarSectionName::hidden, true}
                     : DividerSide{MenuBarSectionName::alwaysHidden, false};
    }
    return std::nullopt;
}

}  // namespace

std::size_t ItemCache::hash() const {
    std::size_t sections = 0;
    for (const auto& [section, list] : storage) {
        std::size_t sectionHash = std::hash<std::string_view>{}(rawValue(section));
        for (const MenuBarItem& item : list) hashCombine(sectionHash, item);
        // The length goes in after the items, so an empty list still adds its section's hash to
        // the sum, in step with ==, which tells it from a missing section.
        hashCombine(sectionHash, list.size());
        sections += sectionHash;  // a sum does not depend on the order the sections come in
    }
    std::size_t seed = sections;
    // Whether there is a display is hashed apart from its number, so that no display and display 0
    // feed the hash differently.
    hashCombine(seed, displayID.has_value() ? 1 : 0);
    if (displayID) hashCombine(seed, *displayID);
    return seed;
}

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
    static const std::vector<MenuBarItem> none;
    const auto found = storage.find(section);
    return found == storage.end() ? none : found->second;
}

std::optional<ItemCache::Address> ItemCache::address(const MenuBarItemTag& tag) const {
    for (const auto& [section, list] : storage) {
        if (const auto index = firstIndex(tag, list)) return Address{section, *index};
    }
    return std::nullopt;
}

// An entry with the same tag that is already in the cache is not taken out, so a caller moving an
// item within the cache has to remove the old entry itself.
void ItemCache::insert(MenuBarItem item, const MoveDestination& destination) {
    // Dividers are handled before the search, so this works even when no list holds the divider or
    // the section has no entry yet.
    if (const auto side = dividerSide(destination)) {
        auto& list = storage[side->section];
        list.insert(side->atFront ? list.begin() : list.end(), std::move(item));
        return;
    }
    const auto neighbour = address(destination.item.tag);
    if (!neighbour) return;
    auto& list = storage[neighbour->section];
    // For a neighbour at index 1 of three items, the left side inserts at 1 and the right side at
    // 2; right of the last item the index equals the size, which appends.
    const std::size_t index = destination.side == MoveDestination::Side::leftOfItem
                                  ? neighbour->index
                                  : std::min(neighbour->index + 1, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

std::optional<std::size_t> ItemCache::firstIndex(const MenuBarItemTag& tag, std::span<const MenuBarItem> items) {
    const MenuBarItem* found = MenuBarItem::first(tag, items);
    if (!found) return std::nullopt;
    // The subtraction holds only because the pointer found points into `items` itself, not at a
    // copy.
    return static_cast<std::size_t>(found - items.data());
}

}  // namespace vell
