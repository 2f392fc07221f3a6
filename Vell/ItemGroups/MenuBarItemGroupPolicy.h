#pragma once

#include "Vell/ItemGroups/MenuBarItemGroup.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace vell::MenuBarItemGroupPolicy {

// The sections' lists in the order visible, hidden, always-hidden.
using SectionLists = std::array<std::vector<std::string>, 3>;

// Each group's members with a member already claimed by an earlier group dropped; only groups of two or more.
std::vector<std::vector<std::string>> normalizedGroups(const std::vector<MenuBarItemGroup>& groups);

struct Repair {
    SectionLists sections;
    // Per section, the identifiers that stand elsewhere in it than before.
    SectionLists changes;
};

// Makes every group one block in group order, where its first member present (sections in order) stood; only
// sections whose index is in `presentSections` take part. No changes: the lists already keep the groups together.
Repair repairedSectionOrder(const std::vector<std::vector<std::string>>& groups,
                            const SectionLists& sections,
                            const std::set<std::size_t>& presentSections);

}  // namespace vell::MenuBarItemGroupPolicy
