/*
 * Splits a list of item tags into disjoint groups of positions. `resolve` serves the stored groups
 * first and then the automatic ones, and both share one `Claims` vector, so a position taken once
 * is out of reach for later groups. A group claims its positions after it has proved to have two
 * free ones, so a group that fails leaves its items to others. `memberIndices` reads the finished
 * result.
 */
#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"
#include "Vell/ItemGroups/MenuBarItemGrouping.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vell::MenuBarItemGroupPolicy {

namespace {

using Positions = std::vector<std::size_t>;
using PositionsByIdentifier = std::unordered_map<std::string, Positions>;
// Per position of the list, whether a group took it already.
using Claims = std::vector<bool>;

// The access is unchecked: the positions must come from the list whose size `claimed` was made
// with.
void claim(Claims& claimed, const Positions& positions) {
    for (const std::size_t position : positions) claimed[position] = true;
}

// Items with equal identifiers share one entry, so one stored identifier can bring in several
// positions.
PositionsByIdentifier groupablePositions(std::span<const MenuBarItemTag> tags) {
    PositionsByIdentifier positions;
    for (std::size_t position = 0; position < tags.size(); ++position) {
        const MenuBarItemTag& tag = tags[position];
        if (MenuBarItemGrouping::isGroupable(tag)) positions[tag.tagIdentifier()].push_back(position);
    }
    return positions;
}

// The result follows the stored member order, not the list: members B, A with A at 0 and B at 3
// give [3, 0]. The caller has to sort it.
Positions unclaimedMemberPositions(const MenuBarItemGroup& group, const PositionsByIdentifier& live,
                                   const Claims& claimed) {
    Positions positions;
    // A group listing one identifier twice still takes its positions once.
    std::unordered_set<std::string_view> walked;
    for (const std::string& identifier : group.memberIdentifiers) {
        const auto found = live.find(identifier);
        // `walked` holds views into the group's own strings, which stay put while the loop runs.
        if (found == live.end() || !walked.insert(identifier).second) continue;
        for (const std::size_t position : found->second) {
            if (!claimed[position]) positions.push_back(position);
        }
    }
    return positions;
}

}  // namespace

std::vector<ResolvedGroup> resolve(std::span<const MenuBarItemTag> tags, std::span<const MenuBarItemGroup> groups,
                                   const std::set<std::string>& suppressedAutomaticNamespaces) {
    std::vector<ResolvedGroup> resolved;
    Claims claimed(tags.size());
    if (!groups.empty()) {
        const PositionsByIdentifier live = groupablePositions(tags);
        for (const MenuBarItemGroup& group : groups) {
            Positions positions = unclaimedMemberPositions(group, live, claimed);
            // Skipping before the claim keeps a lone position free for a later group.
            if (positions.size() < 2) continue;
            // The final sort by `front()` relies on the smallest position standing first.
            std::sort(positions.begin(), positions.end());
            claim(claimed, positions);
            resolved.push_back(
                {MenuBarItemGroupOrigin::user(group.id), group.name, group.isCollapsed, std::move(positions)});
        }
    }
    for (MenuBarItemGrouping::Group& automatic : MenuBarItemGrouping::groups(tags)) {
        if (suppressedAutomaticNamespaces.contains(automatic.namespace_.description())) continue;
        // The automatic groups were built from the whole list, so claimed positions come out here.
        // A group at 1, 4, 6 with 4 claimed goes on with 1 and 6; with 6 claimed as well it fails
        // the next test.
        std::erase_if(automatic.memberIndices, [&](std::size_t position) { return claimed[position]; });
        if (automatic.memberIndices.size() < 2) continue;
        claim(claimed, automatic.memberIndices);
        resolved.push_back({MenuBarItemGroupOrigin::automatic(std::move(automatic.namespace_)), std::nullopt, false,
                            std::move(automatic.memberIndices)});
    }
    // `front()` is valid because no group with fewer than two members was added, and disjoint
    // groups cannot tie.
    std::sort(resolved.begin(), resolved.end(), [](const ResolvedGroup& left, const ResolvedGroup& right) {
        return left.memberIndices.front() < right.memberIndices.front();
    });
    return resolved;
}

std::vector<std::size_t> memberIndices(std::size_t containing, std::span<const ResolvedGroup> in) {
    for (const ResolvedGroup& group : in) {
        const auto& members = group.memberIndices;
        if (std::find(members.begin(), members.end(), containing) != members.end()) return members;
    }
    return {containing};
}

}  // namespace vell::MenuBarItemGroupPolicy
