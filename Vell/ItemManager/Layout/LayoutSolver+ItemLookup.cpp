/*
 * Answers questions about a list of menu bar items: which item carries an identifier, which may be
 * moved, how many qualify, and in what order they stand. The three identifier lookups share one
 * search and differ only in the condition they pass to it, from any item through movable to
 * eligible. Functions that take a span read the caller's items in place, while those that take a
 * vector by value rearrange or thin out their own copy.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"

#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <algorithm>

namespace vell::LayoutSolver {

namespace {

bool isControlCenterSlotWithoutSource(const MenuBarItem& item) {
    return item.tag.isControlCenterGenericItem() && !item.sourcePID;
}

bool isMovableForApply(const MenuBarItem& item) { return item.tag.isMovable() && !isControlCenterSlotWithoutSource(item); }

const MenuBarItem* firstWithIdentifier(const std::string& identifier, std::span<const MenuBarItem> items,
                                       bool (*qualifies)(const MenuBarItem&)) {
    const auto found = std::ranges::find_if(items, [&](const MenuBarItem& item) {
        // Identifier and condition are tested together, so an item that matches but does not
        // qualify is skipped and a later one with the same identifier can still be found.
        return item.tag.tagIdentifier() == identifier && qualifies(item);
    });
    // The pointer leads into the caller's storage and is valid only as long as those items are
    // neither moved nor destroyed.
    return found == items.end() ? nullptr : &*found;
}

}  // namespace

bool isEligibleForProfileMove(const MenuBarItem& item) {
    // The application's own icon is let in whatever canBeHidden says, but like the others it must
    // still pass isMovableForApply.
    const bool mayGo = (item.tag.canBeHidden() && !item.isResolvedControlCenterGenericItem()) ||
                       item.tag == MenuBarItemTag::visibleControlItem();
    return mayGo && isMovableForApply(item);
}

const MenuBarItem* firstVisibleControlItem(std::span<const MenuBarItem> items) {
    return MenuBarItem::first(MenuBarItemTag::visibleControlItem(), items);
}

const MenuBarItem* firstItem(const std::string& identifier, std::span<const MenuBarItem> items) {
    return firstWithIdentifier(identifier, items, [](const MenuBarItem&) { return true; });
}

const MenuBarItem* firstMovableItem(const std::string& identifier, std::span<const MenuBarItem> items) {
    return firstWithIdentifier(identifier, items, isMovableForApply);
}

const MenuBarItem* firstEligibleItem(const std::string& identifier, std::span<const MenuBarItem> items) {
    return firstWithIdentifier(identifier, items, isEligibleForProfileMove);
}

std::vector<std::pair<std::string, std::string>> canonicalizedIdentifierPairs(
    const std::map<std::string, std::string>& map) {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(map.size());
    // A vector rather than a map, because two keys may become equal once canonical and a map would
    // silently lose one of the values.
    for (const auto& [key, value] : map) pairs.emplace_back(canonicalIdentifier(key), value);
    return pairs;
}

std::vector<Rect> itemFrames(std::span<const MenuBarItem> items) {
    std::vector<Rect> frames;
    frames.reserve(items.size());
    for (const MenuBarItem& item : items) frames.push_back(item.bounds);
    return frames;
}

std::vector<std::string> identifiers(const std::string& key, const std::vector<std::string>& list) {
    // For the list a, b, c the key b gives just a; a key in front gives an empty list.
    return {list.begin(), std::ranges::find(list, key)};
}

int countOfItemsWithUnresolvedSourcePID(std::span<const MenuBarItem> items) {
    return static_cast<int>(std::ranges::count_if(items, [](const MenuBarItem& item) { return !item.sourcePID; }));
}

int countOfEligibleNonControlItems(std::span<const MenuBarItem> items) {
    return static_cast<int>(std::ranges::count_if(items, [](const MenuBarItem& item) {
        // The eligible set includes the application's icon, so control items have to be taken out
        // separately.
        return isEligibleForProfileMove(item) && !item.tag.isControlItem();
    }));
}

std::vector<MenuBarItem> sortedLeftToRight(std::vector<MenuBarItem> items) {
    // Stability matters for items with equal left edges, which a plain sort could swap from one
    // call to the next.
    std::ranges::stable_sort(items, {}, [](const MenuBarItem& item) { return item.bounds.minX(); });
    return items;
}

std::vector<MenuBarItem> withoutClones(std::vector<MenuBarItem> items) {
    std::erase_if(items, [](const MenuBarItem& item) { return item.tag.title == MenuBarItemTag::systemCloneTitle; });
    return items;
}

std::map<std::string, std::string> sectionKeysByIdentifier(std::span<const std::pair<std::string, std::string>> pairs) {
    std::map<std::string, std::string> sections;
    // emplace leaves an existing entry alone, so for the pairs (x, hidden), (x, visible) x stays
    // in hidden; assigning by index would let the last pair win.
    for (const auto& [identifier, section] : pairs) sections.emplace(identifier, section);
    return sections;
}

}  // namespace vell::LayoutSolver
