/*
 * Checks how a list of menu bar item tags is split into groups, and how those groups are looked up
 * and identified. Stored groups name their members by identifier, while resolved groups hold
 * positions in the tag list, so the expected values below are indices into each row's tags. Stored
 * groups are served first, in their own order; items they leave over may then form automatic
 * groups, one per application namespace. Further tests cover the lookup from a position to its
 * group, the automatic grouping by itself, and the identity and hashing of group origins.
 */
#include "Vell/ItemGroups/MenuBarItemGroupPolicy.h"
#include "Vell/ItemGroups/MenuBarItemGrouping.h"

#include <gmock/gmock.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace vell {
namespace {

using Namespace = MenuBarItemTag::Namespace;
using Positions = std::vector<std::size_t>;

// The rows below rely on such a tag's identifier being bundle:title, with :instance added when the
// instance is not zero, as in com.example.d:Dup:1.
MenuBarItemTag appTag(std::string bundle, std::string title, std::int64_t instance = 0) {
    return {Namespace::string(std::move(bundle)), std::move(title), std::nullopt, instance};
}

// Eleven zeros plus the number must make the twelve digits of the last UUID field, so only 0 to 9
// work.
UUID resolutionTestUUID(int number) {
    return *UUID::parse("11111111-2222-4333-8444-" + std::string(11, '0') + std::to_string(number));
}

MenuBarItemGroup resolutionStoredGroup(int number, std::vector<std::string> members, std::optional<std::string> name = {},
                             bool collapsed = false) {
    return {resolutionTestUUID(number), std::move(name), std::move(members), collapsed};
}

// The same number gives the same UUID as in resolutionStoredGroup, which ties an expected group to
// the stored one it came from.
ResolvedGroup userGroup(int number, Positions members, std::optional<std::string> name = {}, bool collapsed = false) {
    return {MenuBarItemGroupOrigin::user(resolutionTestUUID(number)), std::move(name), collapsed, std::move(members)};
}

// Automatic groups are expected without a name and expanded, as there is no stored record to
// supply either.
ResolvedGroup automaticGroup(std::string bundle, Positions members) {
    return {MenuBarItemGroupOrigin::automatic(Namespace::string(std::move(bundle))), std::nullopt, false,
            std::move(members)};
}

// Three items of a, two of b and one of c: a can lose one item and still group, b cannot, and c
// does not group without a stored group.
const MenuBarItemTag kA1 = appTag("com.example.a", "One");
const MenuBarItemTag kA2 = appTag("com.example.a", "Two");
const MenuBarItemTag kA3 = appTag("com.example.a", "Three");
const MenuBarItemTag kB1 = appTag("com.example.b", "One");
const MenuBarItemTag kB2 = appTag("com.example.b", "Two");
const MenuBarItemTag kC1 = appTag("com.example.c", "One");

// Items that never group, however a stored group lists them.
std::vector<MenuBarItemTag> ungroupableTags() {
    // The first twelve come in pairs sharing a namespace, so each pair would show up as an
    // automatic group if its kind were groupable.
    return {
        {Namespace::controlCenter(), "WiFi", std::nullopt, 0},
        {Namespace::controlCenter(), "Battery", std::nullopt, 0},
        appTag("GamePolicyAgent", "One"),
        appTag("GamePolicyAgent", "Two"),
        appTag("com.apple.SSMenuAgent", "One"),
        appTag("com.apple.SSMenuAgent", "Two"),
        {Namespace::ownApp(), "Vell.Spacer.1", std::nullopt, 0},
        {Namespace::ownApp(), "Vell.Spacer.2", std::nullopt, 0},
        {Namespace::uuid(resolutionTestUUID(1)), "One", std::nullopt, 0},
        {Namespace::uuid(resolutionTestUUID(1)), "Two", std::nullopt, 0},
        {Namespace::null(), "One", std::nullopt, 0},
        {Namespace::null(), "Two", std::nullopt, 0},
        MenuBarItemTag::clock(),
        MenuBarItemTag::visibleControlItem(),
    };
}

struct ResolutionCase {
    std::string name;
    std::vector<MenuBarItemTag> tags;
    std::vector<MenuBarItemGroup> stored;
    std::set<std::string> suppressed;
    // Compared in order, both the groups and the positions inside them.
    std::vector<ResolvedGroup> resolved;
};

void PrintTo(const ResolutionCase& row, std::ostream* out) { *out << row.name; }

class MenuBarItemGroupResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(MenuBarItemGroupResolutionTest, ResolvesStoredGroupsBeforeAutomaticOnes) {
    const ResolutionCase& example = GetParam();
    EXPECT_EQ(MenuBarItemGroupPolicy::resolve(example.tags, example.stored, example.suppressed), example.resolved);
}

// Lets a stored group list every tag of a row, so that a group that fails to form cannot be blamed
// on a missing identifier.
std::vector<std::string> identifiersOf(const std::vector<MenuBarItemTag>& tags) {
    std::vector<std::string> identifiers;
    for (const auto& tag : tags) identifiers.push_back(tag.tagIdentifier());
    return identifiers;
}

// A stored group that finds fewer than two free items takes none. With A1, B1, C1, B2, group 1
// takes positions 0 and 1, group 2 finds only C1 and releases it, and group 3 can then take 2 and
// 3. Members are sorted by position and groups by their first one: v, x, z at 7, 3, 5 become 3, 5,
// 7, placed after the group starting at 2. The minimum counts items, not identifiers, so one
// identifier carried by two tags is enough.
INSTANTIATE_TEST_SUITE_P(
    TagLists, MenuBarItemGroupResolutionTest,
    ::testing::Values(
        ResolutionCase{"NoItems", {}, {resolutionStoredGroup(1, {"com.example.a:One", "com.example.a:Two"})}, {}, {}},
        ResolutionCase{"UngroupableItemsJoinNoGroup", ungroupableTags(),
                       {resolutionStoredGroup(1, identifiersOf(ungroupableTags()))}, {}, {}},
        ResolutionCase{"TwoItemsOfOneApplicationGroupAndALoneItemStandsAlone", {kA1, kC1, kA2}, {}, {},
                       {automaticGroup("com.example.a", {0, 2})}},
        ResolutionCase{"StoredGroupWithOneMemberPresentLeavesItToItsApplication",
                       {kA1, kA2}, {resolutionStoredGroup(1, {"com.example.a:One", "com.example.z:Gone"})}, {},
                       {automaticGroup("com.example.a", {0, 1})}},
        ResolutionCase{"EarlierStoredGroupTakesASharedItem", {kA1, kB1, kC1, kB2},
                       {resolutionStoredGroup(1, {"com.example.a:One", "com.example.b:One"}),
                        resolutionStoredGroup(2, {"com.example.b:One", "com.example.c:One"}),
                        resolutionStoredGroup(3, {"com.example.b:One", "com.example.c:One", "com.example.b:Two"})},
                       {}, {userGroup(1, {0, 1}), userGroup(3, {2, 3})}},
        ResolutionCase{"StoredGroupTakingTwoOfThreeLeavesNoAutomaticGroup", {kA1, kA2, kA3, kC1},
                       {resolutionStoredGroup(1, {"com.example.a:One", "com.example.c:One", "com.example.a:Three"})}, {},
                       {userGroup(1, {0, 2, 3})}},
        ResolutionCase{"StoredGroupTakingOneOfThreeLeavesAnAutomaticGroupOfTheOthers", {kA1, kA2, kA3, kC1},
                       {resolutionStoredGroup(1, {"com.example.a:Two", "com.example.c:One"})}, {},
                       {automaticGroup("com.example.a", {0, 2}), userGroup(1, {1, 3})}},
        ResolutionCase{"SuppressedNamespaceFormsNoAutomaticGroupButItsItemsJoinStoredOnes", {kA1, kA2, kB1, kB2, kC1},
                       {resolutionStoredGroup(1, {"com.example.b:Two", "com.example.c:One"})}, {"com.example.a", "com.example.b"},
                       {userGroup(1, {3, 4})}},
        ResolutionCase{"MembersSortedAndGroupsOrderedByFirstPosition",
                       {kB1, kB2, kC1, appTag("x", "1"), appTag("y", "1"), appTag("z", "1"), appTag("w", "1"),
                        appTag("v", "1")},
                       {resolutionStoredGroup(1, {"v:1", "x:1", "z:1"}, "Later", true), resolutionStoredGroup(2, {"c:1"}),
                        resolutionStoredGroup(3, {"w:1", "com.example.c:One"})},
                       {}, {automaticGroup("com.example.b", {0, 1}), userGroup(3, {2, 6}),
                            userGroup(1, {3, 5, 7}, "Later", true)}},
        ResolutionCase{"AnIdentifierSharedByTwoItemsTakesBoth",
                       {appTag("com.example.d", "Dup"), kC1, appTag("com.example.d", "Dup"),
                        appTag("com.example.d", "Dup", 1)},
                       {resolutionStoredGroup(1, {"com.example.d:Dup", "com.example.d:Dup"})}, {},
                       {userGroup(1, {0, 2})}},
        ResolutionCase{"InstanceIndexIsPartOfTheIdentifier",
                       {appTag("com.example.d", "Dup"), appTag("com.example.d", "Dup", 1), kC1},
                       {resolutionStoredGroup(1, {"com.example.d:Dup:1", "com.example.c:One"})}, {},
                       {userGroup(1, {1, 2})}}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) { return info.param.name; });

TEST(MenuBarItemGroupPolicyTest, MemberIndicesAreTheHoldingGroupsOrThePositionAlone) {
    const std::vector<ResolvedGroup> groups{automaticGroup("com.example.a", {0, 2}), userGroup(1, {1, 4})};
    EXPECT_EQ(MenuBarItemGroupPolicy::memberIndices(2, groups), (Positions{0, 2}));
    EXPECT_EQ(MenuBarItemGroupPolicy::memberIndices(1, groups), (Positions{1, 4}));
    // Position 3 is in neither group, so it comes back alone; callers get at least the position
    // they asked about.
    EXPECT_EQ(MenuBarItemGroupPolicy::memberIndices(3, groups), (Positions{3}));
    EXPECT_EQ(MenuBarItemGroupPolicy::memberIndices(3, {}), (Positions{3}));
}

TEST(MenuBarItemGroupingTest, GroupsEachApplicationWithTwoGroupableItemsByFirstPosition) {
    std::vector<MenuBarItemTag> tags = ungroupableTags();
    // The insertion splits the two GamePolicyAgent items, so grouping must skip ungroupable tags
    // on both sides of the ones that count.
    tags.insert(tags.begin() + 3, {kB1, kA1, kC1});
    tags.insert(tags.end(), {kA2, kB2, kA3});
    // Taken after both insertions, so the expected positions are counted from the end and hold
    // even if the ungroupable list grows. With its 14 tags the size is 20, which puts kA2 at 17,
    // kB2 at 18 and kA3 at 19.
    const std::size_t size = tags.size();
    // Application b comes first because its first item is at 3 and that of a at 4; the lone kC1
    // forms no group.
    EXPECT_EQ(MenuBarItemGrouping::groups(tags),
              (std::vector<MenuBarItemGrouping::Group>{{Namespace::string("com.example.b"), {3, size - 2}},
                                                       {Namespace::string("com.example.a"), {4, size - 3, size - 1}}}));
    for (const auto& tag : ungroupableTags()) EXPECT_FALSE(MenuBarItemGrouping::isGroupable(tag)) << tag.description();
    EXPECT_TRUE(MenuBarItemGrouping::isGroupable(kA1));
}

// The prefix keeps the two kinds apart even when both carry the same UUID, and UUIDs are written
// in upper case however they were parsed.
TEST(MenuBarItemGroupOriginTest, IdentifiersEqualityAndHashing) {
    const auto automatic = MenuBarItemGroupOrigin::automatic(Namespace::string("com.example.a"));
    const auto user = MenuBarItemGroupOrigin::user(*UUID::parse("0f3b6c0e-1d2a-4c35-9c41-5b1e8e0d2f10"));
    EXPECT_EQ(automatic.identifier(), "automatic:com.example.a");
    EXPECT_EQ(MenuBarItemGroupOrigin::automatic(Namespace::null()).identifier(), "automatic:null");
    EXPECT_EQ(MenuBarItemGroupOrigin::automatic(Namespace::uuid(*UUID::parse("0f3b6c0e-1d2a-4c35-9c41-5b1e8e0d2f10")))
                  .identifier(),
              "automatic:0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10");
    EXPECT_EQ(user.identifier(), "group:0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10");

    // Five origins go in and three remain: the repeated application and the same user UUID in
    // other letter case fold together, while the automatic origin of that UUID stays separate.
    const std::unordered_set<MenuBarItemGroupOrigin> origins{
        automatic, user, MenuBarItemGroupOrigin::automatic(Namespace::string("com.example.a")),
        MenuBarItemGroupOrigin::user(*UUID::parse("0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10")),
        MenuBarItemGroupOrigin::automatic(Namespace::uuid(*UUID::parse("0f3b6c0e-1d2a-4c35-9c41-5b1e8e0d2f10")))};
    EXPECT_EQ(origins.size(), 3U) << "equal origins hash alike; an automatic group of a UUID is no stored group";
    EXPECT_NE(automatic, MenuBarItemGroupOrigin::automatic(Namespace::string("com.example.b")));
}

}  // namespace
}  // namespace vell
