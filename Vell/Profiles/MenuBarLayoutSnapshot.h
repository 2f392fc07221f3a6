#pragma once

#include "Vell/ItemManager/Layout/NewItemsPlacement.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// A profile's menu-bar layout, every item named by its tag's text form. A captured layout has all eight fields;
// a stored one may lack the last four.
struct MenuBarLayoutSnapshot {
    SectionOrder savedSectionOrder;  // as the item manager persists its saved section order
    std::vector<std::string> pinnedHiddenBundleIDs;
    std::vector<std::string> pinnedAlwaysHiddenBundleIDs;
    std::map<std::string, std::string> customNames;
    std::optional<std::map<std::string, std::string>> itemSectionMap;  // item to its section key
    std::optional<SectionOrder> itemOrder;                              // as the live cache had them
    std::optional<NewItemsPlacement> newItemsPlacement;
    std::optional<std::map<std::string, std::vector<std::uint8_t>>> itemHotkeys;  // JSON of each key combination

    // Item to section key, as applying the layout takes it: the stored map when there is one (even empty); else
    // `itemOrder` when it lists a section, else `savedSectionOrder`, cleaned of what a profile never arranges
    // with each item under its first section only, and inverted.
    std::map<std::string, std::string> effectiveItemSectionMap() const;
    // The order that arranges the items: `itemOrder` when it lists a section, else `savedSectionOrder`.
    const SectionOrder& arrangingOrder() const;
    // What the item manager keeps as the active profile's layout: the pinned applications, the saved order, the
    // effective item-to-section map and the arranging order cleaned of what a profile never arranges.
    ProfileLayoutSpec layoutSpec() const;
};

}  // namespace vell
