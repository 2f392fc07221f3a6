/*
 * Derives from a stored layout what the item manager works from. arrangingOrder picks one of the
 * two orders, and both the item-to-section map and the item order are built from that pick, so
 * they agree unless the profile stores a map of its own.
 */
#include "Vell/Profiles/MenuBarLayoutSnapshot.h"

#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <algorithm>

namespace vell {

namespace {

// The key alone counts: a section listed with no items still makes the order usable.
bool listsSectionKey(const SectionOrder& order) {
    return std::ranges::any_of(kAllMenuBarSectionNames,
                               [&](MenuBarSectionName name) { return order.contains(std::string(rawValue(name))); });
}

}  // namespace

std::map<std::string, std::string> MenuBarLayoutSnapshot::effectiveItemSectionMap() const {
    if (itemSectionMap) return *itemSectionMap;
    std::map<std::string, std::string> sections;
    for (const auto& [sectionKey, identifiers] : LayoutSolver::profileItemIdentifiers(arrangingOrder(), {})) {
        if (!menuBarSectionName(sectionKey)) continue;
        // Inverts the lists: a section S holding a and b gives a to S and b to S. emplace keeps
        // the first section met for an item.
        for (const std::string& identifier : identifiers) sections.emplace(identifier, sectionKey);
    }
    return sections;
}

// Refers to a member of this snapshot, so the result must not outlive it.
const SectionOrder& MenuBarLayoutSnapshot::arrangingOrder() const {
    return itemOrder && listsSectionKey(*itemOrder) ? *itemOrder : savedSectionOrder;
}

ProfileLayoutSpec MenuBarLayoutSnapshot::layoutSpec() const {
    return ProfileLayoutSpec{
        .pinnedHidden = {pinnedHiddenBundleIDs.begin(), pinnedHiddenBundleIDs.end()},
        .pinnedAlwaysHidden = {pinnedAlwaysHiddenBundleIDs.begin(), pinnedAlwaysHiddenBundleIDs.end()},
        .sectionOrder = savedSectionOrder,
        .itemSectionMap = effectiveItemSectionMap(),
        .itemOrder = LayoutSolver::profileItemIdentifiers(arrangingOrder(), {}),
    };
}

}  // namespace vell
