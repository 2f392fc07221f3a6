#pragma once

#include "Vell/ItemManager/Layout/NewItemsPlacement.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vell {

// The layout the saved layout or a profile wants: each section's item identifiers left to right, the bundles
// pinned to the concealed sections (carried and compared, read by nothing here) and where new items go.
struct DesiredLayout {
    // Keeps the entries of `sectionOrder` whose key names a section exactly; drops every other one.
    DesiredLayout(const SectionOrder& sectionOrder, NewItemsPlacement newItemsPlacement,
                  std::set<std::string> pinnedHiddenBundleIDs, std::set<std::string> pinnedAlwaysHiddenBundleIDs);

    // `sectionOrder` keyed by the sections' raw texts.
    SectionOrder stringKeyedSectionOrder() const;

    std::map<MenuBarSectionName, std::vector<std::string>> sectionOrder;
    std::set<std::string> pinnedHiddenBundleIDs;
    std::set<std::string> pinnedAlwaysHiddenBundleIDs;
    NewItemsPlacement newItemsPlacement;

    bool operator==(const DesiredLayout&) const = default;
};

}  // namespace vell
