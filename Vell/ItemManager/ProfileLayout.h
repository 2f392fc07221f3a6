#pragma once

#include "Vell/ItemManager/SectionOrder.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vell {

// The layout a profile applies: the applications pinned to each concealed section, the section order, and the
// snapshot's section of each item and order of items per section.
struct ProfileLayout {
    std::set<std::string> pinnedHidden;
    std::set<std::string> pinnedAlwaysHidden;
    SectionOrder sectionOrder;
    std::map<std::string, std::string> itemSectionMap;
    std::map<std::string, std::vector<std::string>> itemOrder;
};

}  // namespace vell
