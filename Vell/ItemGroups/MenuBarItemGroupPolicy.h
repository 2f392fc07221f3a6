#pragma once

#include "Vell/ItemGroups/MenuBarItemGroup.h"
#include "Vell/ItemGroups/ResolvedGroup.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstddef>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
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

// The group-aware repair of a section order (MenuBarItemGroupPolicy.cpp): it gathers the members of every stored
// group into one section and closes each group up within its sections, over identifier lists alone.
//
// The stored groups that take part: each keeps, in stored order, its identifiers that no earlier kept group holds
// (each once); a group that keeps fewer than two takes no part and leaves them free for later ones. A group's index
// is its position among those kept.
struct UserGroupMembership {
    std::vector<std::vector<std::string>> memberLists;
    std::unordered_map<std::string, std::size_t> groupIndexByIdentifier;

    bool operator==(const UserGroupMembership&) const = default;
};
UserGroupMembership userGroupMembership(std::span<const std::vector<std::string>> storedMemberIdentifiers);

// Identifiers per section, left to right; sections may be missing.
using SectionIdentifiers = std::map<MenuBarSectionName, std::vector<std::string>>;

// One group gathered into one section: every section that held a member before, the receiving one included,
// sorted by raw text ("alwaysHidden", "hidden", "visible"), and the receiving section.
struct SectionRepair {
    std::size_t groupIndex = 0;
    std::vector<MenuBarSectionName> from;
    MenuBarSectionName to = MenuBarSectionName::visible;

    bool operator==(const SectionRepair&) const = default;
};

// The repaired order, the identifiers inserted into receiving sections and then those a compaction moved, the
// groups brought together within a section (ascending, once each) and the gatherings by ascending group index.
// Nothing moved, compacted or gathered: the order was in shape, and `sections` is empty too.
struct RepairOutcome {
    SectionIdentifiers sections;
    std::vector<std::string> movedIdentifiers;
    std::vector<std::size_t> compactedGroupIndices;
    std::vector<SectionRepair> repairs;

    static const RepairOutcome& none();
    bool isNone() const { return movedIdentifiers.empty() && compactedGroupIndices.empty() && repairs.empty(); }
    bool operator==(const RepairOutcome&) const = default;
};

// For each group with a member in the order, how many of its members each section holds.
std::map<std::size_t, std::map<MenuBarSectionName, std::size_t>> memberCountsBySection(
    const std::unordered_map<std::string, std::size_t>& groupIndexByIdentifier, const SectionIdentifiers& sections);
// The section holding most of a group's members; equal counts go to the more visible section (visible when none).
MenuBarSectionName targetSection(const std::map<MenuBarSectionName, std::size_t>& counts);

// One section's list with each scattered group closed up at its first member, the items between its members
// following it; the identifiers whose position changed, and the scattered groups, ascending.
struct CompactedSection {
    std::vector<std::string> identifiers;
    std::vector<std::string> movedIdentifiers;
    std::vector<std::size_t> compactedGroupIndices;

    bool operator==(const CompactedSection&) const = default;
};
CompactedSection compactGroups(const UserGroupMembership& membership, const std::vector<std::string>& identifiers);

// Gathers every group split across sections into the section `targetSection` picks for it, by ascending index:
// its members leave the other sections (a section left empty leaves the order), and those the receiving section
// lacks, present elsewhere or nowhere, follow its last member there in stored order. Then compacts the sections of
// `sectionsToCompact`.
RepairOutcome repairSections(const UserGroupMembership& membership, const SectionIdentifiers& sections,
                             const std::set<MenuBarSectionName>& sectionsToCompact);

}  // namespace vell::MenuBarItemGroupPolicy
