/*
 * Checks the rules a MenuBarItemGroupSet keeps and the operations that change it. Constructing a
 * set from version, groups and namespaces normalises it, and one table drives that constructor
 * directly. Creating a group moves members out of the groups that held them, and removing a group
 * normalises what is left, whereas renaming changes only the name. Some tests assign the groups
 * field directly to get a set that has not been normalised, which makes that difference visible.
 */
#include "Vell/ItemGroups/MenuBarItemGroup.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using Members = std::vector<std::string>;

// A reading of a system-monitor item, whose numbers the normalised form masks.
const std::string kCPUReading = "com.bjango.istatmenus.status:CPU 12%";
// A whole run of digits becomes one #, so readings of 3%, 12% and 97% share this form.
const std::string kCPUMasked = "com.bjango.istatmenus.status:CPU #%";

// The number fills the last of twelve digits, so it must be a single digit from 0 to 9.
UUID groupSetTestUUID(int number) {
    return *UUID::parse("00000000-0000-4000-8000-" + std::string(11, '0') + std::to_string(number));
}

MenuBarItemGroup groupSetTestGroup(int number, Members members, std::optional<std::string> name = std::nullopt) {
    return {groupSetTestUUID(number), std::move(name), std::move(members), false};
}

// The expected groups are compared as plain vectors and are not normalised themselves, so they
// must be written in normal form.
struct NormalisationCase {
    std::string name;
    std::int64_t version;
    std::vector<MenuBarItemGroup> groups;
    std::int64_t expectedVersion;
    std::vector<MenuBarItemGroup> expectedGroups;
};

void PrintTo(const NormalisationCase& row, std::ostream* out) { *out << row.name; }

class MenuBarItemGroupNormalisationTest : public ::testing::TestWithParam<NormalisationCase> {};

TEST_P(MenuBarItemGroupNormalisationTest, MakesEverySetNormal) {
    const NormalisationCase& example = GetParam();
    // The namespace is there to show that repairing version and groups leaves the suppressed list
    // alone.
    const MenuBarItemGroupSet set(example.version, example.groups, {"com.example.off"});
    EXPECT_EQ(set.version, example.expectedVersion);
    EXPECT_EQ(set.groups, example.expectedGroups);
    EXPECT_THAT(set.suppressedAutomaticNamespaces, ElementsAre("com.example.off"));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, MenuBarItemGroupNormalisationTest,
    ::testing::Values(
        NormalisationCase{"VersionZeroBecomesOne", 0, {}, 1, {}},
        NormalisationCase{"NegativeVersionBecomesOne", -7, {}, 1, {}},
        NormalisationCase{"NewerVersionStays", 3, {}, 3, {}},
        NormalisationCase{"RepeatedMemberKeptOnce", 1, {groupSetTestGroup(1, {"a", "a", "b"})}, 1,
                          {groupSetTestGroup(1, {"a", "b"})}},
        NormalisationCase{"MembersTakeTheirNormalisedForm", 1, {groupSetTestGroup(1, {kCPUReading, "a"})}, 1,
                          {groupSetTestGroup(1, {kCPUMasked, "a"})}},
        NormalisationCase{"TwoReadingsOfOneItemAreOneMember", 1,
                          {groupSetTestGroup(1, {kCPUReading, "com.bjango.istatmenus.status:CPU 97%"})}, 1, {}},
        NormalisationCase{"EarlierGroupKeepsASharedMemberAndWhatADroppedGroupKeptStaysTaken", 1,
                          {groupSetTestGroup(1, {"a", "b"}), groupSetTestGroup(2, {"a", "c"}),
                           groupSetTestGroup(3, {"c", "d"}), groupSetTestGroup(4, {"d", "e", "f"})},
                          1, {groupSetTestGroup(1, {"a", "b"}), groupSetTestGroup(4, {"e", "f"})}},
        NormalisationCase{"BlankNameBecomesAbsent", 1, {groupSetTestGroup(1, {"a", "b"}, " \t\n\u3000")}, 1,
                          {groupSetTestGroup(1, {"a", "b"})}},
        NormalisationCase{"NameTrimmedAtBothEnds", 1, {groupSetTestGroup(1, {"a", "b"}, "\n  Chat tools \r\n")}, 1,
                          {groupSetTestGroup(1, {"a", "b"}, "Chat tools")}}),
    [](const ::testing::TestParamInfo<NormalisationCase>& info) { return info.param.name; });

TEST(MenuBarItemGroupSetTest, EqualityCountsGroupOrderButNotTheOrderNamespacesCameIn) {
    const auto first = groupSetTestGroup(1, {"a", "b"});
    const auto second = groupSetTestGroup(2, {"c", "d"});
    EXPECT_NE(MenuBarItemGroupSet(1, {first, second}, {}), MenuBarItemGroupSet(1, {second, first}, {}));
    EXPECT_EQ(MenuBarItemGroupSet(1, {}, {"x", "y"}), MenuBarItemGroupSet(1, {}, {"y", "x", "y"}));
    // Version 0 becomes 1 and a group of one member is dropped, which leaves nothing to tell this
    // set from the empty one.
    EXPECT_EQ(MenuBarItemGroupSet(0, {groupSetTestGroup(3, {"a"})}, {}), MenuBarItemGroupSet::empty());

    auto collapsed = first;
    collapsed.isCollapsed = true;
    auto named = first;
    named.name = "A";
    // Each candidate differs from the first group in one respect: collapsed state, name, member
    // order or UUID.
    for (const auto& other : {collapsed, named, groupSetTestGroup(1, {"b", "a"}), groupSetTestGroup(2, {"a", "b"})}) {
        EXPECT_NE(other, first);
    }
}

struct CreationCase {
    std::string name;
    std::vector<MenuBarItemGroup> before;
    Members created;
    std::optional<std::string> groupName;
    // The set's groups after, the new one last when made.
    std::vector<Members> members;
    // When false, the members above are not looked at; the set is compared with its copy from
    // before the call instead.
    bool made;
};

void PrintTo(const CreationCase& row, std::ostream* out) { *out << row.name; }

class MenuBarItemGroupCreationTest : public ::testing::TestWithParam<CreationCase> {};

TEST_P(MenuBarItemGroupCreationTest, TakesItsMembersFromTheGroupsThatHeldThem) {
    const CreationCase& example = GetParam();
    MenuBarItemGroupSet set(1, example.before, {"com.example.off"});
    // Copied before the call because createGroup changes the set in place.
    const MenuBarItemGroupSet before = set;

    const auto created = set.createGroup(example.groupName, example.created);

    // A refused creation must leave no trace, not even members already taken out of other groups.
    if (!example.made) {
        EXPECT_FALSE(created);
        EXPECT_EQ(set, before);
        return;
    }
    // ASSERT rather than EXPECT, since the lines below dereference the result.
    ASSERT_TRUE(created);
    EXPECT_EQ(set.groups.back(), *created);
    EXPECT_FALSE(created->isCollapsed);
    for (const auto& group : before.groups) EXPECT_NE(group.id, created->id);
    std::vector<Members> members;
    for (const auto& group : set.groups) members.push_back(group.memberIdentifiers);
    EXPECT_EQ(members, example.members);
    // Building a set from the same fields normalises it, so equality means createGroup left
    // nothing to repair.
    EXPECT_EQ(set, MenuBarItemGroupSet(set.version, set.groups, set.suppressedAutomaticNamespaces)) << "normal";
    EXPECT_EQ(set.suppressedAutomaticNamespaces, before.suppressedAutomaticNamespaces);
}

// Members are counted after masking and removing repeats, so c twice, or CPU 12% with CPU 3%, is
// one member and makes no group. Creating b, c out of a, b leaves a alone, so the old group goes;
// out of a, b, d it leaves a, d, which stays ahead of the new group. A reading of CPU 50% also
// pulls the stored masked entry out of its group.
INSTANTIATE_TEST_SUITE_P(
    Sets, MenuBarItemGroupCreationTest,
    ::testing::Values(
        CreationCase{"RepeatsDropped", {}, {"a", "a", "b"}, std::nullopt, {{"a", "b"}}, true},
        CreationCase{"OneDistinctMemberMakesNothing", {groupSetTestGroup(1, {"a", "b"})}, {"c", "c"}, std::nullopt,
                     {}, false},
        CreationCase{"TwoReadingsOfOneItemMakeNothing", {}, {kCPUReading, "com.bjango.istatmenus.status:CPU 3%"},
                     std::nullopt, {}, false},
        CreationCase{"AGroupLeftWithOneMemberGoes", {groupSetTestGroup(1, {"a", "b"})}, {"b", "c"}, "New",
                     {{"b", "c"}}, true},
        CreationCase{"AGroupKeepsItsOtherMembersInOrderBeforeTheNewOne", {groupSetTestGroup(1, {"a", "b", "d"})},
                     {"b", "c"}, std::nullopt, {{"a", "d"}, {"b", "c"}}, true},
        CreationCase{"MembersTakenInTheirNormalisedForm", {groupSetTestGroup(1, {kCPUMasked, "a", "b"})},
                     {"com.bjango.istatmenus.status:CPU 50%", "c"}, std::nullopt, {{"a", "b"}, {kCPUMasked, "c"}},
                     true}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return info.param.name; });

// The three calls use separate members, so none takes from an earlier group and the count of three
// holds.
TEST(MenuBarItemGroupSetTest, CreatedGroupTakesTheTrimmedNameOrNone) {
    MenuBarItemGroupSet set;
    EXPECT_EQ(set.createGroup("  Tools\n", Members{"a", "b"})->name, "Tools");
    EXPECT_EQ(set.createGroup(" \n", Members{"c", "d"})->name, std::nullopt);
    EXPECT_EQ(set.createGroup(std::nullopt, Members{"e", "f"})->name, std::nullopt);
    EXPECT_EQ(set.groups.size(), 3U);
}

TEST(MenuBarItemGroupSetTest, RenamesTheFirstGroupWithTheUUIDAndLeavesTheRestAlone) {
    // Sets are built field by field here, as a set that was never normalised would be.
    MenuBarItemGroupSet set;
    // Two groups share one UUID, and the first has a single member that normalisation would drop,
    // so its survival shows that renaming touches the name alone.
    set.groups = {groupSetTestGroup(1, {"a"}, "Old"), groupSetTestGroup(1, {"b", "c"}, "Other")};

    set.renameGroup(groupSetTestUUID(1), "  New \n");
    EXPECT_EQ(set.groups[0], groupSetTestGroup(1, {"a"}, "New")) << "renaming does not normalise the set";
    EXPECT_EQ(set.groups[1].name, "Other");

    // A name of nothing but whitespace clears the name instead of storing an empty one.
    set.renameGroup(groupSetTestUUID(1), "\t");
    EXPECT_EQ(set.groups[0].name, std::nullopt);

    const MenuBarItemGroupSet before = set;
    // An unknown UUID is ignored without an error.
    set.renameGroup(groupSetTestUUID(9), "Unknown");
    EXPECT_EQ(set, before);
}

TEST(MenuBarItemGroupSetTest, RemovingAGroupRemovesEveryOneWithTheUUIDAndNormalisesTheRest) {
    MenuBarItemGroupSet set;
    // Both groups numbered 1 must go. Of the rest, group 2 keeps c and d, while group 3 loses d to
    // it and folds its repeated g into one, so it falls below two members and goes as well.
    set.groups = {groupSetTestGroup(1, {"a", "b"}), groupSetTestGroup(2, {"c", "d"}), groupSetTestGroup(1, {"e", "f"}),
                  groupSetTestGroup(3, {"d", "g", "g"})};
    set.removeGroup(groupSetTestUUID(1));
    EXPECT_EQ(set.groups, (std::vector{groupSetTestGroup(2, {"c", "d"})}));

    const MenuBarItemGroupSet before = set;
    // The set is already normal by now, so an unknown UUID changes nothing.
    set.removeGroup(groupSetTestUUID(9));
    EXPECT_EQ(set, before);
}

TEST(MenuBarItemGroupSetTest, RemovingAMemberRemovesEveryEntryOfItsNormalisedForm) {
    auto group = groupSetTestGroup(1, {"a", kCPUMasked, "b", kCPUMasked});
    // The reading of 80% is masked before the comparison, so it matches both stored entries and
    // the others keep their order.
    group.removeMember("com.bjango.istatmenus.status:CPU 80%");
    EXPECT_THAT(group.memberIdentifiers, ElementsAre("a", "b"));
    group.removeMember("c");
    EXPECT_THAT(group.memberIdentifiers, ElementsAre("a", "b"));
}

}  // namespace
}  // namespace vell
