/*
 * Changes the set of menu bar item groups through its manager and compares the set in memory with
 * the one in the defaults, the log lines and the number of changes observers were told of. Stored
 * groups list member identifiers; automatic ones are worked out from items that share a bundle and
 * are switched off by suppressing their namespace. A set left empty has its key removed instead of
 * being written. The closing tests cover what is derived from groups: which items move together
 * and the name a group is shown under.
 */
#include "Platform/PlatformBinding.h"
#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/ItemGroupOf.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The defaults key that holds the encoded set; it is absent while there are neither groups nor
// suppressions.
constexpr std::string_view kGroupsKey = "MenuBarItemGroups";

// Items of one bundle with different titles get different identifiers, which is what lets two of
// them form a group. Passing no source gives an item without a known process.
MenuBarItem groupableItem(const std::string& bundle, const std::string& title, std::optional<ProcessID> source = 42) {
    return test::itemWithTag({MenuBarItemTag::Namespace::string(bundle), title, 7, 0}, source);
}

std::string identifierOf(const MenuBarItem& item) { return item.tag.tagIdentifier(); }

// A manager over defaults of the test's own, with its log lines and the number of times its set changed.
class GroupChangesTest : public test::VirtualTimeFixture {
protected:
    // Decodes the defaults afresh, so comparing the result with groupSet checks that what was
    // saved reads back as the same set.
    std::optional<MenuBarItemGroupSet> stored() const {
        const auto data = defaults.dataValue(kGroupsKey);
        if (!data) return std::nullopt;
        return decodeMenuBarItemGroupSet(*data);
    }
    // The order of these members matters: the manager is built on defaults, and watch subscribes
    // to the manager. Destruction runs in reverse, so the subscription ends before the manager and
    // the manager before its defaults.
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    test::CategoryLogLines lines{"MenuBarItemGroupManager"};
    // Optional so that a test can put other data into the defaults and then build a new manager in
    // its place.
    std::optional<MenuBarItemGroupManager> manager{std::in_place, defaults};
    int changes = 0;
    // Subscribing does not itself count as a change, so the counter starts at 0.
    Subscription watch = manager->groupSet.observe([this](const MenuBarItemGroupSet&) { ++changes; });

    const MenuBarItem chatA = groupableItem("com.example.chat", "A");
    const MenuBarItem chatB = groupableItem("com.example.chat", "B");
    const MenuBarItem mail = groupableItem("com.example.mail", "Inbox");
};

TEST_F(GroupChangesTest, ANewGroupIsStoredAndTakesItsMembersFromTheAutomaticGroup) {
    const auto created = manager->createGroup(std::nullopt, std::vector{chatA, chatB});

    ASSERT_TRUE(created);
    EXPECT_EQ(created->memberIdentifiers, (std::vector{identifierOf(chatA), identifierOf(chatB)}));
    EXPECT_EQ(manager->groupSet.get().groups, std::vector{*created});
    EXPECT_EQ(stored(), manager->groupSet.get());
    EXPECT_EQ(changes, 1);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO created group with 2 member(s)"));
    // The two items share a bundle and would form an automatic group by themselves. A single
    // result of user origin shows that the stored group claims them first.
    const auto resolved = manager->resolvedGroups(std::vector{chatA, chatB});
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved.front().origin, MenuBarItemGroupOrigin::user(created->id)) << "no longer the automatic one";
}

TEST_F(GroupChangesTest, TooFewGroupableItemsMakeNoGroup) {
    struct Case {
        const char* what;
        std::vector<MenuBarItem> items;
        std::string line;
    };
    // The error line counts the items passed in, 2 and 3, but the decision rests on distinct
    // groupable identifiers, of which both cases have one: the Control Center item does not
    // qualify, and repeats count once.
    const std::vector<Case> cases = {
        {"one groupable item and one of Control Center",
         {chatA, groupableItem("com.apple.controlcenter", "WiFi")},
         "ERROR refusing to create a group from 2 item(s): fewer than two are groupable"},
        {"three items of one identifier",
         {chatA, chatA, chatA},
         "ERROR refusing to create a group from 3 item(s): fewer than two are groupable"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(manager->createGroup("Name", c.items)) << c.what;
        EXPECT_THAT(lines.sinceLastLook(), ElementsAre(c.line)) << c.what;
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(defaults.value(kGroupsKey), std::nullopt);
}

TEST_F(GroupChangesTest, TakingOutAMemberEndsAGroupOfTwoAndTheEmptySetRemovesTheKey) {
    const auto created = manager->createGroup(std::nullopt, std::vector{chatA, chatB});
    ASSERT_TRUE(created);
    changes = 0;

    manager->removeMember("com.example.unknown:Item");
    EXPECT_EQ(changes, 0) << "an identifier no group lists changes nothing";
    EXPECT_TRUE(stored());

    // One member would remain and a group needs two, so the whole group goes, in a single change.
    manager->removeMember(identifierOf(chatB));
    EXPECT_EQ(changes, 1);
    EXPECT_THAT(manager->groupSet.get().groups, IsEmpty());
    EXPECT_EQ(defaults.value(kGroupsKey), std::nullopt);
    // Just the line from the creation is there, as taking out a member logs nothing.
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO created group with 2 member(s)"));
}

TEST_F(GroupChangesTest, UngroupingDeletesAStoredGroupOrSwitchesAnAutomaticOneOffAndAlwaysSaysSo) {
    const auto created = manager->createGroup(std::nullopt, std::vector{chatA, chatB});
    ASSERT_TRUE(created);
    lines.sinceLastLook();
    changes = 0;

    manager->ungroup(MenuBarItemGroupOrigin::user(created->id));
    // This has to be checked before the automatic group is ungrouped, because the suppression
    // makes the set non-empty and the key is written again.
    EXPECT_EQ(defaults.value(kGroupsKey), std::nullopt) << "the last stored group went";
    const auto automatic = MenuBarItemGroupOrigin::automatic(MenuBarItemTag::Namespace::string("com.example.chat"));
    manager->ungroup(automatic);
    manager->ungroup(automatic);

    // Three calls make two changes: the third finds the namespace already suppressed and leaves
    // the set alone, though it still logs its line.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(manager->groupSet.get().suppressedAutomaticNamespaces, std::set<std::string>{"com.example.chat"});
    EXPECT_EQ(stored(), manager->groupSet.get());
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO ungrouped group:" + created->id.string(),
                                                   "INFO ungrouped automatic:com.example.chat",
                                                   "INFO ungrouped automatic:com.example.chat"));
    // With the stored group gone both items are free again, and the suppression is what keeps them
    // from forming the automatic group.
    EXPECT_THAT(manager->resolvedGroups(std::vector{chatA, chatB}), IsEmpty());
}

TEST_F(GroupChangesTest, RenamingAStoredGroupSavesOnlyANewName) {
    const auto created = manager->createGroup("Chat", std::vector{chatA, chatB});
    ASSERT_TRUE(created);
    const auto origin = MenuBarItemGroupOrigin::user(created->id);
    changes = 0;

    manager->renameGroup(origin, " Chat ", {});
    EXPECT_EQ(changes, 0) << "the same name once trimmed";
    // Blanks trim to nothing, which clears the name instead of storing an empty one.
    manager->renameGroup(origin, "  ", {});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(manager->groupSet.get().groups.front().name, std::nullopt);
    EXPECT_EQ(stored(), manager->groupSet.get());
}

TEST_F(GroupChangesTest, RenamingAnAutomaticGroupMakesItAStoredOneInOneSave) {
    const auto automatic = MenuBarItemGroupOrigin::automatic(MenuBarItemTag::Namespace::string("com.example.chat"));

    // An automatic group has no stored record to hold a name, so renaming builds one from the
    // items passed in. One item is too few, and the call ends with an error line and no change.
    manager->renameGroup(automatic, "Chat", std::vector{chatA});
    EXPECT_EQ(changes, 0);
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR cannot materialize automatic group com.example.chat: too few members"));

    manager->renameGroup(automatic, "Chat", std::vector{chatA, chatB});
    // The new group and the suppression of the automatic one arrive as one change, so observers
    // are not told of a set that has one without the other.
    EXPECT_EQ(changes, 1);
    const MenuBarItemGroupSet& set = manager->groupSet.get();
    ASSERT_EQ(set.groups.size(), 1u);
    EXPECT_EQ(set.groups.front().name, "Chat");
    EXPECT_EQ(set.groups.front().memberIdentifiers, (std::vector{identifierOf(chatA), identifierOf(chatB)}));
    EXPECT_EQ(set.suppressedAutomaticNamespaces, std::set<std::string>{"com.example.chat"});
    EXPECT_EQ(stored(), set);
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("INFO materialized automatic group com.example.chat into a user group"));
}

TEST_F(GroupChangesTest, ReplacingTheSetTakesItAsGivenAndNoneMeansEmpty) {
    // The set is already empty, so replacing it with none changes nothing and writes no key.
    manager->replaceGroupSet(std::nullopt);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(defaults.value(kGroupsKey), std::nullopt);

    MenuBarItemGroupSet given;
    given.groups = {test::itemGroupOf({"com.example.a:Item", "com.example.b:Item"})};
    given.suppressedAutomaticNamespaces = {"com.example.x"};
    manager->replaceGroupSet(given);
    EXPECT_EQ(manager->groupSet.get(), given);
    EXPECT_EQ(stored(), given);

    manager->replaceGroupSet(std::nullopt);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(defaults.value(kGroupsKey), std::nullopt) << "every group and suppression gone";
}

TEST_F(GroupChangesTest, ChangesOverStoredGroupsOfANewerVersionHoldForTheLaunchOnly) {
    const PlistValue newer(test::plistDataOf(R"({"version":2,"groups":[]})"));
    defaults.set(kGroupsKey, newer);
    manager.emplace(defaults);
    // The replaced manager took its groupSet with it, so changes of the new one are counted only
    // through a new subscription.
    watch = manager->groupSet.observe([this](const MenuBarItemGroupSet&) { ++changes; });
    // Drops what building the manager logged. The notice expected below therefore comes from the
    // first change, ahead of that change's own line, and appears once although three changes go
    // unsaved.
    lines.sinceLastLook();

    ASSERT_TRUE(manager->createGroup(std::nullopt, std::vector{chatA, chatB}));
    manager->ungroup(MenuBarItemGroupOrigin::automatic(MenuBarItemTag::Namespace::string("com.example.mail")));
    manager->replaceGroupSet(std::nullopt);

    EXPECT_EQ(changes, 3);
    EXPECT_EQ(defaults.value(kGroupsKey), newer) << "neither written over nor removed";
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("NOTICE not saving group changes this launch: the stored groups are version 2 > 1",
                            "INFO created group with 2 member(s)", "INFO ungrouped automatic:com.example.mail"));
}

TEST_F(GroupChangesTest, TheItemsThatMoveWithAnItemAreItsGroupsPresentMembersInListOrder) {
    const MenuBarItem chatC = groupableItem("com.example.chat", "C");
    const std::vector<MenuBarItem> items = {mail, chatB, mail, chatC, mail, chatA};

    // An item that is neither in the list nor in a group comes back alone.
    EXPECT_EQ(manager->itemsToMove(groupableItem("com.example.gone", "X"), items),
              std::vector{groupableItem("com.example.gone", "X")});
    // No group is stored here, so the automatic one applies. Its members sit at positions 1, 3 and
    // 5 among the mail items, which gives B, C, A: the order of the list, not of the titles, and
    // without putting the requested item first.
    EXPECT_EQ(manager->itemsToMove(chatC, items), (std::vector{chatB, chatC, chatA}));
    EXPECT_EQ(manager->itemsToMove(mail, std::vector{mail, chatA}), std::vector{mail}) << "in no group";
}

// The names groups are shown under read the running applications of the simulated Mac.
class GroupDisplayNameTest : public sim::test::SimulatedMacTest {
protected:
    test::FreshStandardDefaults standardDefaults;
    // Declared before the manager, so the simulated platform is bound when the manager is built
    // and stays bound until it is destroyed.
    PlatformBinding binding{platform};
    MenuBarItemGroupManager manager{standardDefaults.defaults()};
};

TEST_F(GroupDisplayNameTest, AGroupIsShownUnderItsNameItsApplicationsNameOrItsFirstMembersName) {
    const sim::Pid chat = launch("com.example.chat");
    const MenuBarItem named = groupableItem("com.example.chat", "A", chat);
    const MenuBarItem ownerless = groupableItem("com.example.chat", "B", std::nullopt);
    // The numbers 0 and 1 are positions in the item list handed to displayName, so the same group
    // can get another name with another list.
    const ResolvedGroup stored{MenuBarItemGroupOrigin::user(UUID::random()), "Chat", false, {0, 1}};
    const ResolvedGroup automatic{
        MenuBarItemGroupOrigin::automatic(MenuBarItemTag::Namespace::string("com.example.chat")), std::nullopt, false,
        {0, 1}};

    EXPECT_EQ(manager.displayName(stored, std::vector{ownerless, named}, platform.workspace()), "Chat");
    EXPECT_EQ(manager.displayName(automatic, std::vector{ownerless, named}, platform.workspace()), "chat")
        << "the running application of the first member with a source process";
    // Neither member has a source process, so there is no application to ask and the first
    // member's own name is used.
    EXPECT_EQ(manager.displayName(automatic, std::vector{ownerless, ownerless}, platform.workspace()), ownerless.derivedDisplayName(platform.workspace()));
    // Positions 4, 7 and 9 all lie beyond the one-item list below. With no member to take a name
    // from, the number of positions is shown.
    const ResolvedGroup elsewhere{automatic.origin, std::nullopt, false, {4, 7, 9}};
    EXPECT_EQ(manager.displayName(elsewhere, std::vector{named}, platform.workspace()), "[3 items]");
}

}  // namespace
}  // namespace vell
