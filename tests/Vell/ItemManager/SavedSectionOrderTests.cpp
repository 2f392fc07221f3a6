/*
 * Follows the saved section order from the live item cache to storage and on to the bar.
 * buildSectionOrder merges the cached items with what was saved before, the keeper decides whether
 * the result is stored, and group changes and section sorts rewrite the order and then start a
 * layout pass or hand the list to the active profile. The tests share the fixture's manager,
 * defaults and log, so they often read the log once just to discard earlier lines. Several remove
 * the stored value and act again to show that an unchanged order is not written twice.
 */
#include "Vell/Foundation/Defaults.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"
#include "Vell/ItemManager/Layout/SectionOrderKeeper.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/ItemGroupOf.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using List = std::vector<std::string>;

// These are the identifiers that appItem gives for com.example.a and com.example.b when no title
// is passed.
const std::string kA = "com.example.a:Item";
const std::string kB = "com.example.b:Item";

class SavedSectionOrderTest : public ItemManagerAppTest {
protected:
    // Each inner list becomes one group, and the whole set is replaced, so groups from an earlier
    // call do not linger.
    void setGroups(std::vector<List> groups) {
        MenuBarItemGroupSet set;
        for (auto& members : groups) set.groups.push_back(test::itemGroupOf(std::move(members)));
        managers->itemGroupManager().groupSet.set(std::move(set));
    }
    // Display names are keyed by item identifier; the section sort compares these names, not the
    // identifiers.
    void setCustomNames(PlistDictionary names) {
        defaults.set(Defaults::rawValue(Defaults::Key::menuBarItemCustomNames), std::move(names));
    }
};

// Only a and b are running. The x, y and z entries belong to closed applications and hold their
// places around them, so that they return there on the next launch. The key "other" is not carried
// over, and the empty visible section gets no key.
TEST_F(SavedSectionOrderTest, BuildKeepsClosedApplicationsBesideTheirSavedNeighbours) {
    manager.layoutStore().savedSectionOrder().set({{"hidden", {"x:X", kA, "y:Y", kB, "z:Z"}}, {"other", {"o:O"}}});
    setCache({}, {appItem("com.example.a"), appItem("com.example.b")});

    EXPECT_EQ(manager.buildSectionOrder(manager.itemCache.get()),
              (SectionOrder{{"hidden", {"x:X", kA, "y:Y", kB, "z:Z"}}}));
}

// Item a stands in the visible section but has a pending return, so it is not recorded where it
// stands and keeps its saved place in hidden. Of the two Control Center items only WiFi is
// recorded; the placeholder Item-3 is left out.
TEST_F(SavedSectionOrderTest, BuildLeavesItemsAwayFromHomeAndControlCenterPlaceholdersOutOfTheLiveLists) {
    manager.layoutStore().savedSectionOrder().set({{"hidden", {kA, kB}}});
    manager.layoutStore().pendingReturnDestinations().set({{kA, {{"neighbor", kB}, {"position", "left"}}}});
    const MenuBarItem wifi = itemWithTag({MenuBarItemTag::Namespace::controlCenter(), "WiFi", 8, 0});
    const MenuBarItem placeholder = itemWithTag({MenuBarItemTag::Namespace::controlCenter(), "Item-3", 9, 0});
    setCache({appItem("com.example.a"), wifi, placeholder}, {appItem("com.example.b")});

    EXPECT_EQ(manager.buildSectionOrder(manager.itemCache.get()),
              (SectionOrder{{"visible", {"com.apple.controlcenter:WiFi"}}, {"hidden", {kA, kB}}}));
}

TEST_F(SavedSectionOrderTest, BuildPrunesExpiredRefusalsAndEjectedItemsNoLongerHidden) {
    manager.moves().recordMacOSRefusal(appItem("com.example.b"));
    time.advance(std::chrono::seconds(1));
    manager.moves().recordMacOSRefusal(appItem("com.example.a"));
    // At this point 600 seconds have passed since the refusal of b and 599 since that of a. The
    // first has expired, so b is recorded again, while a is still refused and stays out of the
    // order.
    time.advance(std::chrono::seconds(599));
    manager.notchOverflowEjections().recordEjection("gone:Item");
    manager.notchOverflowEjections().recordEjection("com.example.c:Item");
    setCache({appItem("com.example.a"), appItem("com.example.b")}, {appItem("com.example.c")});

    EXPECT_EQ(manager.buildSectionOrder(manager.itemCache.get()), (SectionOrder{{"visible", {kB}}}));
    EXPECT_EQ(manager.moves().macOSRefusals().size(), 1u);
    // The ejection of c survives because c is still in the hidden section, and it also keeps c out
    // of the built order. The ejected item that is not in the cache is dropped.
    EXPECT_EQ(manager.notchOverflowEjections().identifiers().get(), (std::set<std::string>{"com.example.c:Item"}));
}

// With 3 of 5 items unresolved the save is skipped; with 2 of 4, exactly half, it goes ahead. The
// third row has no resolved item at all: the save is not skipped there, yet it has nothing to
// store.
TEST_F(SavedSectionOrderTest, SavingIsSkippedWhileMostItemsAreUnresolved) {
    struct Case {
        int resolved;
        int unresolved;
        // True means the save was not skipped, which is not the same as an order having been
        // stored: see the row without resolved items.
        bool saved;
    };
    for (const Case c : {Case{2, 3, false}, Case{2, 2, true}, Case{0, 3, true}}) {
        // Cleared for each row, or an order stored by the previous one would make the check below
        // pass by itself.
        manager.layoutStore().savedSectionOrder().set({});
        std::vector<MenuBarItem> items;
        for (int index = 0; index < c.resolved + c.unresolved; ++index) {
            items.push_back(appItem("com.example.i" + std::to_string(index), "Item",
                                    index < c.resolved ? std::optional<ProcessID>(42) : std::nullopt));
        }
        setCache(items, {});
        logLines.sinceLastLook();

        manager.sectionOrderKeeper().saveSectionOrder();

        const std::string skipped = "INFO saveSectionOrder: skipping, " + std::to_string(c.unresolved) + "/" +
                                    std::to_string(items.size()) + " items have unresolved sourcePIDs";
        // An order appears only if the save ran and at least one item had a source process, since
        // unresolved items are not recorded.
        EXPECT_EQ(!manager.layoutStore().savedSectionOrder().get().empty(), c.saved && c.resolved > 0) << c.unresolved;
        EXPECT_EQ(::testing::Matches(Contains(skipped))(logLines.sinceLastLook()), !c.saved) << c.unresolved;
    }
}

// In the cache a stands between the two grouped items; the save pulls the group together, so a
// moves behind it before the order is stored.
TEST_F(SavedSectionOrderTest, SavingStoresWritesAndLogsOnlyOnChange) {
    setGroups({{"com.example.g1:Item", "com.example.g2:Item"}});
    setCache({}, {appItem("com.example.g1"), appItem("com.example.a"), appItem("com.example.g2")});

    manager.sectionOrderKeeper().saveSectionOrder();

    const SectionOrder expected{{"hidden", {"com.example.g1:Item", "com.example.g2:Item", kA}}};
    EXPECT_EQ(manager.layoutStore().savedSectionOrder().get(), expected);
    EXPECT_EQ(storedOrder(), expected);
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG Saved section order: hidden=3",
                            ::testing::StartsWith("INFO Saved section order changed: hidden=")));

    // Removing the stored value behind the manager's back makes a second write visible. The order
    // in memory is unchanged, so the save must leave the default missing and log nothing.
    defaults.remove("MenuBarItemManager.savedSectionOrder");
    manager.sectionOrderKeeper().saveSectionOrder();
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
    EXPECT_EQ(storedOrder(), std::nullopt);
}

// The group g1, g2, g3 is spread over two sections and gathers in hidden, where two of its three
// members already are. The members found there keep their order and g1 joins behind them, which
// gives g2, g3, g1 before the ungrouped x.
TEST_F(SavedSectionOrderTest, GroupContiguityGathersSplitGroupsAndKeepsOtherKeys) {
    setGroups({{"g1", "g2", "g3"}, {"lone"}});
    const SectionOrder split{{"alwaysHidden", {"g1"}}, {"hidden", {"g2", "x", "g3"}}, {"visible", {"v"}},
                             {"legacy", {"g1", "y"}}};
    const SectionOrder repaired{{"alwaysHidden", {}}, {"hidden", {"g2", "g3", "g1", "x"}}, {"visible", {"v"}},
                                {"legacy", {"g1", "y"}}};
    EXPECT_EQ(manager.sectionOrderKeeper().applyingGroupContiguity(split), repaired)
        << "the emptied section stays as an empty list, the other key as it was";
    // Repairing a repaired order must change nothing, or repeated saves would keep shuffling the
    // group.
    EXPECT_EQ(manager.sectionOrderKeeper().applyingGroupContiguity(repaired), repaired);
    // A group is not gathered under a key that names no section: y stays between g1 and g2.
    const SectionOrder onlyOthers{{"legacy", {"g1", "y", "g2"}}};
    EXPECT_EQ(manager.sectionOrderKeeper().applyingGroupContiguity(onlyOthers), onlyOthers);
}

TEST_F(SavedSectionOrderTest, GroupOrderIsStoredAndAppliedWithoutTriggerEntries) {
    manager.layoutStore().savedSectionOrder().set({{"hidden", {"com.example.g1:Item", kA, "com.example.g2:Item", kB}}});
    // From here b belongs to a trigger. It stays in the stored order but must be missing from the
    // layout that is applied, so that the pass does not move an item the trigger controls.
    manager.updateTriggerControlledItems({kB});
    setCache({}, {appItem("com.example.b")});
    setGroups({{"com.example.g1:Item", "com.example.g2:Item"}});

    // The apply is asynchronous, so the loop has to run to its end before the recorded layouts can
    // be checked.
    finish(loop, manager.applyGroupOrderToLiveSections());

    const SectionOrder grouped{{"hidden", {"com.example.g1:Item", "com.example.g2:Item", kA, kB}}};
    EXPECT_EQ(manager.layoutStore().savedSectionOrder().get(), grouped);
    EXPECT_EQ(storedOrder(), grouped);
    ASSERT_EQ(layoutApplies.size(), 1u);
    const auto& apply = layoutApplies.front();
    const SectionOrder triggerFree{{"hidden", {"com.example.g1:Item", "com.example.g2:Item", kA}}};
    EXPECT_EQ(apply.layout.sectionOrder, triggerFree);
    EXPECT_EQ(apply.layout.itemOrder, triggerFree);
    EXPECT_EQ(apply.layout.itemSectionMap.at(kA), "hidden");
    EXPECT_EQ(apply.source, ApplySource::savedOrder);
    // One expectation covers four fields: it fails if any one of them is set.
    EXPECT_FALSE(apply.isAutomatic || apply.skipsStartupSettlingWait || apply.enforcesConcealedSectionOrder ||
                 apply.isStillCurrent);
    EXPECT_FALSE(manager.profileApplyState().activeProfileLayout()) << "the saved order arms no profile state";
    EXPECT_EQ(manager.profileApplyState().profileApplyToken(), 0);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("INFO Applying updated group order to live sections"));
}

// With each saved entry under a trigger nothing is left to apply, but the regrouped order is still
// stored and will hold once the triggers let go.
TEST_F(SavedSectionOrderTest, GroupOrderOfTriggerControlledItemsOnlyIsStoredButNotApplied) {
    manager.layoutStore().savedSectionOrder().set({{"hidden", {"com.example.g1:Item", kA, "com.example.g2:Item"}}});
    manager.updateTriggerControlledItems({"com.example.g1:Item", kA, "com.example.g2:Item"});
    setGroups({{"com.example.g1:Item", "com.example.g2:Item"}});

    finish(loop, manager.applyGroupOrderToLiveSections());

    EXPECT_EQ(manager.layoutStore().savedSectionOrder().get().at("hidden"),
              (List{"com.example.g1:Item", "com.example.g2:Item", kA}));
    EXPECT_THAT(layoutApplies, IsEmpty());
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG applyGroupOrderToLiveSections: skipping live apply, every entry is trigger-controlled"));
}

// Sets up a hidden section in which u and l have names equal but for case and b sorts last, plus a
// saved entry of an application that is not running.
class SortSectionTest : public SavedSectionOrderTest {
protected:
    SortSectionTest() {
        showOwnIconOnly();
        setCustomNames({{"com.example.b:Item", "beta"}, {"com.example.u:Item", "Alpha"}, {"com.example.l:Item", "alpha"}});
        manager.layoutStore().savedSectionOrder().set({{"hidden", {"closed:C", "com.example.b:Item"}}});
        setCache({}, {appItem("com.example.b"), appItem("com.example.u"), appItem("com.example.l")});
        logLines.sinceLastLook();
    }
    // The live items sort to u, l, b: Alpha and alpha compare equal and keep their cache order.
    // closed:C is not sorted by name but stays in front of b, its neighbour in the saved order,
    // and so lands third.
    const List sorted{"com.example.u:Item", "com.example.l:Item", "closed:C", "com.example.b:Item"};
};

TEST_F(SortSectionTest, SortsStablyByNameAndStartsASavedLayoutPassWithoutAProfile) {
    EXPECT_EQ(manager.sortSection(MenuBarSectionName::hidden), sorted);

    EXPECT_EQ(storedOrder(), (SectionOrder{{"hidden", sorted}}));
    // Taking the request also clears it. The check after the second sort relies on that: it
    // expects false, which shows that an unchanged order asks for no new enforcement.
    EXPECT_TRUE(manager.savedLayoutApplier().takeConcealedSectionOrderEnforcement());
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("INFO Sorted section hidden alphabetically: 4 identifier(s) (3 "
                                                      "live + retained closed-app entries)"));
    // The layout pass is only scheduled by the sort, so its log line appears after the loop has
    // run.
    loop.runUntilIdle();
    EXPECT_THAT(logLines.sinceLastLook(), Contains(::testing::HasSubstr("resolveSourcePID=true")));

    defaults.remove("MenuBarItemManager.savedSectionOrder");
    // The list is already sorted, so the call still returns it but writes, logs and schedules
    // nothing.
    EXPECT_EQ(manager.sortSection(MenuBarSectionName::hidden), sorted);
    EXPECT_EQ(storedOrder(), std::nullopt);
    EXPECT_FALSE(manager.savedLayoutApplier().takeConcealedSectionOrderEnforcement());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST_F(SortSectionTest, HandsTheListToTheActiveProfileAndRollsBackWhenItRefuses) {
    profiles->activate();
    EXPECT_EQ(manager.sortSection(MenuBarSectionName::hidden), sorted);
    ASSERT_EQ(profiles->updates.size(), 1u);
    EXPECT_EQ(profiles->updates[0], std::make_pair(std::string("hidden"), sorted));
    EXPECT_THAT(profiles->reapplied, ElementsAre(true)) << "the re-apply follows a section sort";
    // With an active profile the re-apply goes through the profile, so no enforcement is requested
    // for the saved-layout pass.
    EXPECT_FALSE(manager.savedLayoutApplier().takeConcealedSectionOrderEnforcement());

    // The first sort left a sorted order behind. Putting the unsorted one back gives the second
    // sort a change to make and then undo.
    const SectionOrder before{{"hidden", {"closed:C", "com.example.b:Item"}}};
    manager.layoutStore().savedSectionOrder().set(before);
    profiles->acceptsUpdates = false;
    logLines.sinceLastLook();
    EXPECT_EQ(manager.sortSection(MenuBarSectionName::hidden), std::nullopt);
    EXPECT_EQ(manager.layoutStore().savedSectionOrder().get(), before);
    EXPECT_EQ(storedOrder(), before);
    // Still the one re-apply from the first sort: a refused update must not move anything on the
    // bar.
    EXPECT_EQ(profiles->reapplied.size(), 1u);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("ERROR sortSection: profile update failed; rolled back savedSectionOrder"));
}

// An empty section yields no list at all, and the orders of other sections are left as they were.
TEST_F(SortSectionTest, AnEmptySectionHasNothingToSort) {
    EXPECT_EQ(manager.sortSection(MenuBarSectionName::alwaysHidden), std::nullopt);
    EXPECT_EQ(manager.layoutStore().savedSectionOrder().get().at("hidden"), (List{"closed:C", "com.example.b:Item"}));
}

}  // namespace
}  // namespace vell::test
