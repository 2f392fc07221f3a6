/*
 * Checks how stored user groups become a membership and how the section orders are repaired so
 * that a group's members stand side by side in one section. `userGroupMembership` builds what both
 * `compactGroups` and `repairSections` work from. A repair first gathers a split group into the
 * section that holds most of its members, then closes up the gaps within the sections it was asked
 * to compact. The tables hold plain values, so no state passes from one case to the next.
 */
#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using MenuBarItemGroupPolicy::CompactedSection;
using MenuBarItemGroupPolicy::RepairOutcome;
using MenuBarItemGroupPolicy::SectionIdentifiers;
using MenuBarItemGroupPolicy::UserGroupMembership;
using MenuBarItemGroupPolicy::compactGroups;
using MenuBarItemGroupPolicy::repairSections;
using MenuBarItemGroupPolicy::targetSection;
using MenuBarItemGroupPolicy::userGroupMembership;
using List = std::vector<std::string>;
constexpr auto kVisible = MenuBarSectionName::visible;
constexpr auto kHidden = MenuBarSectionName::hidden;
constexpr auto kAlwaysHidden = MenuBarSectionName::alwaysHidden;
const std::set<MenuBarSectionName> kEverySection{kVisible, kHidden, kAlwaysHidden};

TEST(UserGroupMembershipTest, AnIdentifierBelongsToTheFirstGroupThatKeepsItAndSmallGroupsLeaveTheirsFree) {
    // The repeated a is dropped and b stays with the first group, which leaves the second list
    // with c alone. A group needs two members, which is also why the list with only e goes. The
    // indexes count the groups kept, not the stored ones: c and d are stored third and get index
    // 1.
    const std::vector<List> stored = {{"a", "b", "a"}, {"b", "c"}, {"c", "d"}, {"e"}};
    const UserGroupMembership membership = userGroupMembership(stored);
    EXPECT_EQ(membership.memberLists, (std::vector<List>{{"a", "b"}, {"c", "d"}}))
        << "the second group keeps only c and takes no part, leaving c to the third";
    EXPECT_EQ(membership.groupIndexByIdentifier,
              (std::unordered_map<std::string, std::size_t>{{"a", 0}, {"b", 0}, {"c", 1}, {"d", 1}}));
    EXPECT_TRUE(userGroupMembership({}).memberLists.empty());
}

TEST(SectionRepairTest, TheReceivingSectionHoldsMostMembersAndTiesGoToTheMoreVisibleOne) {
    using Counts = std::map<MenuBarSectionName, std::size_t>;
    struct Case {
        Counts counts;
        MenuBarSectionName target;
    };
    // The order within the braces doesn't matter, since the counts sit in a map. With no counts at
    // all the visible section is the answer.
    const std::vector<Case> cases = {
        {{}, kVisible},
        {{{kHidden, 2}, {kVisible, 1}}, kHidden},
        {{{kVisible, 1}, {kHidden, 1}}, kVisible},
        {{{kHidden, 1}, {kAlwaysHidden, 1}}, kHidden},
        {{{kAlwaysHidden, 3}, {kVisible, 2}, {kHidden, 2}}, kAlwaysHidden},
    };
    for (const Case& c : cases) EXPECT_EQ(targetSection(c.counts), c.target) << c.counts.size();
}

TEST(SectionRepairTest, GathersSplitGroupsAndClosesThemUp) {
    struct Case {
        const char* what;
        std::vector<List> groups;
        SectionIdentifiers sections;
        RepairOutcome outcome;
    };
    // An outcome holds the repaired sections, the identifiers that moved, the indexes of the
    // groups closed up, and for a gathered group its index, the sections that held members and the
    // receiving one. In the first case C goes in after A, giving B, x, A, C; closing up turns that
    // into B, A, C, x. The moved list is therefore C for the gathering, then A, C and x, whose
    // places changed in the closing up.
    const std::vector<Case> cases = {
        {"the section with more members receives the group, after its last member",
         {{"A", "B", "C"}},
         {{kHidden, {"B", "x", "A"}}, {kVisible, {"v", "C"}}},
         {{{kHidden, {"B", "A", "C", "x"}}, {kVisible, {"v"}}},
          {"C", "A", "C", "x"},
          {0},
          {{0, {kHidden, kVisible}, kHidden}}}},
        {"one member each: the visible section receives it",
         {{"A", "B"}},
         {{kVisible, {"A", "v"}}, {kHidden, {"B"}}},
         {{{kVisible, {"A", "B", "v"}}}, {"B"}, {}, {{0, {kHidden, kVisible}, kVisible}}}},
        {"an emptied section leaves the order",
         {{"X", "A", "B"}},
         {{kAlwaysHidden, {"X"}}, {kHidden, {"A", "B", "h"}}},
         {{{kHidden, {"A", "B", "X", "h"}}}, {"X"}, {}, {{0, {kAlwaysHidden, kHidden}, kHidden}}}},
        {"a member in no section joins the receiving one",
         {{"A", "B", "C"}},
         {{kVisible, {"A"}}, {kHidden, {"B", "h"}}},
         {{{kVisible, {"A", "B", "C"}}, {kHidden, {"h"}}}, {"B", "C"}, {}, {{0, {kHidden, kVisible}, kVisible}}}},
        {"a scattered group closes up at its first member",
         {{"A", "B", "C"}},
         {{kHidden, {"A", "X", "B", "Y", "C"}}},
         {{{kHidden, {"A", "B", "C", "X", "Y"}}}, {"B", "C", "X", "Y"}, {0}, {}}},
        {"groups are gathered by ascending index",
         {{"A", "B"}, {"C", "D"}},
         {{kVisible, {"C", "A"}}, {kHidden, {"D", "B"}}},
         {{{kVisible, {"C", "D", "A", "B"}}},
          {"B", "D"},
          {},
          {{0, {kHidden, kVisible}, kVisible}, {1, {kHidden, kVisible}, kVisible}}}},
        {"an order in shape", {{"A", "B"}}, {{kHidden, {"x", "A", "B"}}, {kVisible, {"v"}}}, RepairOutcome::none()},
        {"no groups", {}, {{kHidden, {"A", "x", "B"}}}, RepairOutcome::none()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(repairSections(userGroupMembership(c.groups), c.sections, kEverySection), c.outcome) << c.what;
    }
}

TEST(SectionRepairTest, OnlyTheSectionsAskedForAreCompacted) {
    const UserGroupMembership membership = userGroupMembership(std::vector<List>{{"A", "B"}});
    const SectionIdentifiers scattered{{kHidden, {"A", "x", "B"}}};
    EXPECT_EQ(repairSections(membership, scattered, {kVisible}), RepairOutcome::none());
    // From A, x, B to A, B, x the first place stays the same, so only B and x are reported as
    // moved.
    EXPECT_EQ(compactGroups(membership, {"A", "x", "B"}), (CompactedSection{{"A", "B", "x"}, {"B", "x"}, {0}}));
    EXPECT_EQ(compactGroups(membership, {}), (CompactedSection{}));
}

}  // namespace
}  // namespace vell::test
