/*
 * Finds which saved identifiers stand for items that triggers control, and takes those out of a
 * saved section order. The base forms and identifiers gathered from the items feed the matcher,
 * and the order filter drops an entry when the matcher returns anything for it. A doubtful match
 * counts as none, so such an entry stays in the order.
 */
#include "Vell/ItemManager/Layout/TriggerMatching.h"

#include "Vell/Items/MenuBarItemTag.h"

#include <algorithm>
#include <iterator>

namespace vell {

std::pair<std::unordered_set<std::string>, std::set<std::string>> triggerBasesAndIdentifiers(
    std::span<const MenuBarItem> items) {
    std::unordered_set<std::string> bases;
    std::set<std::string> identifiers;
    for (const MenuBarItem& item : items) {
        bases.insert(item.tag.baseTagIdentifier());
        identifiers.insert(item.tag.tagIdentifier());
    }
    return {std::move(bases), std::move(identifiers)};
}

std::set<std::string> triggerMatches(const std::string& identifier, const std::set<std::string>& identifiers,
                                     const std::unordered_set<std::string>& baseIdentifiers,
                                     const std::set<std::string>& itemIdentifiers) {
    if (identifiers.contains(identifier)) return {identifier};
    const auto base = MenuBarItemTag::baseIdentifier(identifier, baseIdentifiers);
    if (!base) return {};
    const auto sharesBase = [&](const std::string& other) {
        // `base` holds a value by now, so an identifier without a base form never compares equal
        // to it.
        return MenuBarItemTag::baseIdentifier(other, baseIdentifiers) == base;
    };
    // With two current items on one base, an inexact identifier could mean either, so nothing
    // matches; a base that no item has gives none as well.
    if (!itemIdentifiers.empty() && std::ranges::count_if(itemIdentifiers, sharesBase) != 1) return {};
    std::set<std::string> sharing;
    std::ranges::copy_if(identifiers, std::inserter(sharing, sharing.end()), sharesBase);
    return sharing.size() == 1 ? sharing : std::set<std::string>();
}

SectionOrder savedOrderRespectingTriggers(const SectionOrder& order, const std::set<std::string>& controlled,
                                          const std::unordered_set<std::string>& baseIdentifiers,
                                          const std::set<std::string>& itemIdentifiers) {
    if (controlled.empty()) return order;
    SectionOrder kept;
    for (const auto& [key, identifiers] : order) {
        // Made before the filter runs, so a section whose entries all go keeps an empty list.
        auto& list = kept[key];
        std::ranges::copy_if(identifiers, std::back_inserter(list), [&](const std::string& identifier) {
            return triggerMatches(identifier, controlled, baseIdentifiers, itemIdentifiers).empty();
        });
    }
    return kept;
}

}  // namespace vell
