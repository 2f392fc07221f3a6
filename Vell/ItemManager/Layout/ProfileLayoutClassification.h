#pragma once

#include "Vell/ItemManager/ItemCache/CacheContext.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vell::ProfileLayoutClassification {

// Which section each item a layout may move stands in now, and what that means against the layout's sections.

using SectionsByWindow = std::map<WindowID, MenuBarSectionName>;

struct Sections {
    std::set<std::string> visible;
    std::set<std::string> hidden;
    std::set<std::string> alwaysHidden;
};

// A layout's list of `section`, empty when the layout has none.
const std::vector<std::string>& layoutList(const std::map<std::string, std::vector<std::string>>& order,
                                           MenuBarSectionName section);
// The section of every item a layout may move, by its window.
SectionsByWindow sectionsByWindow(std::span<const MenuBarItem> items, const CacheContext& context);
// The identifiers of those items by that section.
Sections currentSections(std::span<const MenuBarItem> items, const SectionsByWindow& sections);
// The items that would change between hidden and always-hidden and that the layout does not want where they are.
std::int64_t crossSectionMoves(const Sections& current, const std::set<std::string>& desiredHidden,
                               const std::set<std::string>& desiredAlwaysHidden);
// The items standing in the concealed section the layout does not put them in.
std::int64_t totalSectionMismatch(const Sections& current, const std::set<std::string>& desiredHidden,
                                  const std::set<std::string>& desiredAlwaysHidden);
std::set<std::string> intersection(const std::set<std::string>& first, const std::set<std::string>& second);
std::set<std::string> difference(const std::set<std::string>& first, const std::set<std::string>& second);

}  // namespace vell::ProfileLayoutClassification
