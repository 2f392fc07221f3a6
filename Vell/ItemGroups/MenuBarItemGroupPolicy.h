#pragma once

#include "Vell/ItemGroups/MenuBarItemGroup.h"
#include "Vell/ItemGroups/ResolvedGroup.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <array>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vell::MenuBarItemGroupPolicy {

// The groups present among the items, by position in `tags`, ordered by first position. The stored groups come
// first, in stored order, each taking the positions of its groupable members that no earlier one took and forming
// only with two or more; the automatic groups of the namespaces not suppressed then take what is left of their
// items, again forming only with two or more.
std::vector<ResolvedGroup> resolve(std::span<const MenuBarItemTag> tags, std::span<const MenuBarItemGroup> groups,
                                   const std::set<std::string>& suppressedAutomaticNamespaces);

// The positions that move with the one given: its group's, or the position alone.
std::vector<std::size_t> memberIndices(std::size_t containing, std::span<const ResolvedGroup> in);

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
