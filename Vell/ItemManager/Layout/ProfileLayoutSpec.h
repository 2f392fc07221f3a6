#pragma once

#include "Vell/ItemManager/Layout/SectionOrder.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vell {

// The layout half of a profile as the item manager holds it: the applications pinned to each concealed section,
// the section order, and the section of each item and order of items per section that the profile places. The
// profile's items are the union of the lists of `itemOrder`.
struct ProfileLayoutSpec {
    std::set<std::string> pinnedHidden;
    std::set<std::string> pinnedAlwaysHidden;
    SectionOrder sectionOrder;
    std::map<std::string, std::string> itemSectionMap;
    std::map<std::string, std::vector<std::string>> itemOrder;

    bool operator==(const ProfileLayoutSpec&) const = default;
};

}  // namespace vell
