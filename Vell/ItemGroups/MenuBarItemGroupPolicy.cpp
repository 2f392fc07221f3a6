/*
 * Repairs a section order, held as lists of identifiers, so that a stored group lies together in
 * one section. `userGroupMembership` first reduces the stored lists to disjoint groups, and the
 * later steps rely on that disjointness. `repairSections` works on a copy of the order: it counts
 * members per section, gathers the split groups, and then closes up the groups within the
 * requested sections. Gathering has to come first, because it changes the lists that compaction
 * reads.
 */
#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace vell::MenuBarItemGroupPolicy {

namespace {

std::optional<std::size_t> groupIndexOf(const UserGroupMembership& membership, const std::string& identifier) {
    const auto found = membership.groupIndexByIdentifier.find(identifier);
    if (found == membership.groupIndexByIdentifier.end()) return std::nullopt;
    return found->second;
}

// A group index without a member list stands for a group without members.
const std::vector<std::string>& membersOf(const UserGroupMembership& membership, std::size_t groupIndex) {
    // Static, so that the returned reference stays valid after the call.
    static const std::vector<std::string> none;
    return groupIndex < membership.memberLists.size() ? membership.memberLists[groupIndex] : none;
}

// An identifier in no group gives an empty optional, which never equals an index.
bool isMemberOf(const UserGroupMembership& membership, std::size_t groupIndex, const std::string& identifier) {
    return groupIndexOf(membership, identifier) == groupIndex;
}

// Moves the group's members out of every section but `to` into `to`, after its last member there; the inserted
// identifiers.
std::vector<std::string> gatherGroup(const UserGroupMembership& membership, std::size_t groupIndex,
                                     MenuBarSectionName to, SectionIdentifiers& sections) {
    const std::vector<std::string>& members = membersOf(membership, groupIndex);
    for (auto section = sections.begin(); section != sections.end();) {
        // A section goes when this call took its last identifier. One that was empty beforehand
        // loses nothing, fails the `> 0` test and stays. The receiving section fails the first
        // test, so nothing is erased from it.
        const bool isEmptied = section->first != to && std::erase_if(section->second, [&](const std::string& identifier) {
            return std::ranges::find(members, identifier) != members.end();
        }) > 0 && section->second.empty();
        // `erase` hands back the following iterator; stepping on from an erased one would be
        // invalid.
        section = isEmptied ? sections.erase(section) : std::next(section);
    }
    // Creates the section if the order has none under that name.
    std::vector<std::string>& receiving = sections[to];
    std::vector<std::string> inserted;
    // Members already in the receiving section keep their places and are not reported as inserted.
    std::ranges::copy_if(members, std::back_inserter(inserted), [&](const std::string& identifier) {
        return std::ranges::find(receiving, identifier) == receiving.end();
    });
    const auto last = std::find_if(receiving.rbegin(), receiving.rend(), [&](const std::string& identifier) {
        return isMemberOf(membership, groupIndex, identifier);
    });
    // The base of a reverse iterator is the place just after the element found. With members A, B,
    // C and a receiving list [x, A, y], the result is [x, A, B, C, y]. With no member there,
    // `rend().base()` is the beginning, so the members go to the front.
    receiving.insert(last.base(), inserted.begin(), inserted.end());
    return inserted;
}

// The map is ordered by the enumeration, so its keys need a second sort by their text.
std::vector<MenuBarSectionName> sortedByRawValue(const std::map<MenuBarSectionName, std::size_t>& counts) {
    std::vector<MenuBarSectionName> sections;
    for (const auto& [section, count] : counts) sections.push_back(section);
    std::ranges::sort(sections, {}, [](MenuBarSectionName section) { return rawValue(section); });
    return sections;
}

}  // namespace

const RepairOutcome& RepairOutcome::none() {
    static const RepairOutcome outcome;
    return outcome;
}

// For stored lists [A, B], [B, C], [C, D], the first becomes group 0. The second keeps just C and
// is dropped, which leaves C free, so the third becomes group 1 with C and D.
UserGroupMembership userGroupMembership(std::span<const std::vector<std::string>> storedMemberIdentifiers) {
    UserGroupMembership membership;
    for (const std::vector<std::string>& stored : storedMemberIdentifiers) {
        std::vector<std::string> kept;
        for (const std::string& identifier : stored) {
            // `kept` is searched too, because the map learns of this group's identifiers after the
            // whole list has been accepted.
            const bool isTaken = membership.groupIndexByIdentifier.contains(identifier) ||
                                 std::ranges::find(kept, identifier) != kept.end();
            if (!isTaken) kept.push_back(identifier);
        }
        if (kept.size() < 2) continue;
        // Read before the list is appended, so it equals the place the list is about to take.
        const std::size_t groupIndex = membership.memberLists.size();
        for (const std::string& identifier : kept) membership.groupIndexByIdentifier.emplace(identifier, groupIndex);
        membership.memberLists.push_back(std::move(kept));
    }
    return membership;
}

// Occurrences are counted, so an identifier listed twice in a section counts twice. Entries arise
// by incrementing alone, so no count is zero and the size of an inner map is the number of
// sections that hold the group.
std::map<std::size_t, std::map<MenuBarSectionName, std::size_t>> memberCountsBySection(
    const std::unordered_map<std::string, std::size_t>& groupIndexByIdentifier, const SectionIdentifiers& sections) {
    std::map<std::size_t, std::map<MenuBarSectionName, std::size_t>> counts;
    for (const auto& [section, identifiers] : sections) {
        for (const std::string& identifier : identifiers) {
            const auto found = groupIndexByIdentifier.find(identifier);
            if (found != groupIndexByIdentifier.end()) ++counts[found->second][section];
        }
    }
    return counts;
}

// Counts of visible 1 and hidden 2 give hidden; visible 2 and hidden 2 stay with visible.
MenuBarSectionName targetSection(const std::map<MenuBarSectionName, std::size_t>& counts) {
    MenuBarSectionName target = MenuBarSectionName::visible;
    std::size_t most = 0;
    // The map runs from the most visible section, so a later one wins only with more members.
    for (const auto& [section, count] : counts) {
        if (count > most) {
            target = section;
            most = count;
        }
    }
    return target;
}

CompactedSection compactGroups(const UserGroupMembership& membership, const std::vector<std::string>& identifiers) {
    CompactedSection unchanged{identifiers, {}, {}};
    if (membership.memberLists.empty() || identifiers.empty()) return unchanged;
    std::map<std::size_t, std::vector<std::size_t>> positions;
    for (std::size_t position = 0; position < identifiers.size(); ++position) {
        if (const auto group = groupIndexOf(membership, identifiers[position])) positions[*group].push_back(position);
    }
    std::vector<std::size_t> scattered;
    for (const auto& [group, at] : positions) {
        // A group is contiguous when its span equals its member count. Positions 1, 2, 3 span 3
        // and match; positions 1 and 3 span 3 for two members, so that group is scattered.
        if (at.size() >= 2 && at.back() - at.front() + 1 != at.size()) scattered.push_back(group);
    }
    if (scattered.empty()) return unchanged;

    CompactedSection compacted{{}, {}, scattered};
    // A group is written whole at its first position and its later positions write nothing. The
    // new list therefore has the length of the old one, which the comparison below needs, and
    // contiguous groups come out unchanged.
    for (std::size_t position = 0; position < identifiers.size(); ++position) {
        const auto group = groupIndexOf(membership, identifiers[position]);
        const std::vector<std::size_t>* at = group ? &positions.at(*group) : nullptr;
        if (!at || at->size() < 2) {
            compacted.identifiers.push_back(identifiers[position]);
        } else if (at->front() == position) {
            for (const std::size_t member : *at) compacted.identifiers.push_back(identifiers[member]);
        }
    }
    // Items pushed aside count as moved too: with group A, B the list [A, x, B] becomes [A, B, x],
    // and both B and x are reported.
    for (std::size_t position = 0; position < identifiers.size(); ++position) {
        if (compacted.identifiers[position] != identifiers[position]) {
            compacted.movedIdentifiers.push_back(compacted.identifiers[position]);
        }
    }
    return compacted;
}

RepairOutcome repairSections(const UserGroupMembership& membership, const SectionIdentifiers& sections,
                             const std::set<MenuBarSectionName>& sectionsToCompact) {
    RepairOutcome outcome{sections, {}, {}, {}};
    // The counts come from the order as passed in. They stay right while `outcome.sections`
    // changes, because groups share no identifier and gathering one does not touch the members of
    // another.
    for (const auto& [group, counts] : memberCountsBySection(membership.groupIndexByIdentifier, sections)) {
        // A group within a single section is left alone, even if some of its members appear
        // nowhere in the order.
        if (counts.size() < 2) continue;
        const MenuBarSectionName to = targetSection(counts);
        std::ranges::move(gatherGroup(membership, group, to, outcome.sections),
                          std::back_inserter(outcome.movedIdentifiers));
        // Recorded even if nothing was inserted, as when the receiving section already held every
        // member and another section held a duplicate.
        outcome.repairs.push_back({group, sortedByRawValue(counts), to});
    }
    for (auto& [section, identifiers] : outcome.sections) {
        if (!sectionsToCompact.contains(section)) continue;
        CompactedSection compacted = compactGroups(membership, identifiers);
        if (compacted.movedIdentifiers.empty()) continue;
        identifiers = std::move(compacted.identifiers);
        std::ranges::move(compacted.movedIdentifiers, std::back_inserter(outcome.movedIdentifiers));
        std::ranges::copy(compacted.compactedGroupIndices, std::back_inserter(outcome.compactedGroupIndices));
    }
    // Sections are visited in their own order, so the indices may arrive as [2] and then [0, 1].
    // `unique` drops adjacent repeats, so it needs the sorted list.
    std::ranges::sort(outcome.compactedGroupIndices);
    const auto repeated = std::ranges::unique(outcome.compactedGroupIndices);
    outcome.compactedGroupIndices.erase(repeated.begin(), repeated.end());
    // An order already in shape is not handed back, so a caller has to test `isNone()` before
    // using `sections`.
    return outcome.isNone() ? RepairOutcome::none() : outcome;
}

}  // namespace vell::MenuBarItemGroupPolicy
