/*
 * Runs the pending relocator over the fixture's bar. Entries saying which section an item belongs
 * in are put in the layout store; a run then reads the bar, moves items that stand elsewhere and
 * removes the entries it has dealt with. The tests look at the result, the order on the bar, the
 * entries in the store and in the defaults, and the log. The result is true after a move, false
 * when nothing was moved and empty when a move failed, so comparing with false also rules out a
 * failure.
 */
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/Layout/PendingRelocator.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "tests/Vell/ItemManager/RelocationBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Relocations = std::map<std::string, std::string>;

// The bar with items that came back in the visible section, right of "visible", after temporary show had taken
// them from their sections.
class PendingRelocationTest : public RelocationBarTest {
protected:
    // An empty destination stores none, and leaves one that is already there untouched.
    void pend(const std::string& name, std::string value, TextDictionary destination = {}) {
        manager.layoutStore().pendingRelocations().modify(
            [&](Relocations& relocations) { relocations[identifier(name)] = value; });
        if (!destination.empty()) {
            manager.layoutStore().pendingReturnDestinations().modify(
                [&](PendingReturnDestinations& destinations) { destinations[identifier(name)] = destination; });
        }
    }
    // Takes a new reading of the bar for each call, so that items added or relaunched since the
    // last run count. Tests pass their own pair only to vary how the dividers were resolved.
    std::optional<bool> relocate(std::function<bool()> preflight = nullptr,
                                 std::optional<ControlItemPair> pair = std::nullopt) {
        if (!pair) pair = dividers();
        return run(manager.pendingRelocator().relocatePendingItems(reading(), std::move(*pair), std::move(preflight)));
    }
    // Reads what was persisted, not what the store holds in memory, so a test can tell that a run
    // also saved. No value means nothing was saved, which differs from an empty map: there a run
    // saved an empty dictionary.
    std::optional<Relocations> storedRelocations() const {
        const auto value = defaults.value("MenuBarItemManager.pendingRelocations");
        return value ? LayoutStoreValues::stringDictionary(*value) : std::nullopt;
    }
    // Ties the wait to the window the item has at the time of this call. The age moves the start
    // back, so 25h makes a wait that began 25 hours ago.
    std::string marker(const std::string& name, Duration age) const {
        return MenuBarItemManager::makeWaitForRelaunchMarker(windowOf(items.at(name)).number, MenuBarSectionName::hidden,
                                                             WallClock::now() - age);
    }
};

TEST_F(PendingRelocationTest, AReturningItemGoesBesideItsNeighbourOrItsSectionsDivider) {
    struct Case {
        std::string name;
        std::string value;
        TextDictionary destination;
        std::string section;
        std::pair<std::string, std::string> neighbours;
    };
    // The cases share one bar and build on each other, so their order matters: the third expects
    // the second one's item as its left neighbour. A destination without a position means right of
    // the neighbour. When the neighbour is gone, the item goes left of its section's divider,
    // whatever the position says.
    const std::vector<Case> cases = {
        {"left-of-neighbour", "hidden", {{"neighbor", identifier("hidden")}, {"position", "left"}}, "hidden section",
         {"Vell.ControlItem.AlwaysHidden", "hidden"}},
        {"right-of-neighbour", "hidden", {{"neighbor", identifier("hidden")}}, "hidden section",
         {"hidden", "Vell.ControlItem.Hidden"}},
        {"neighbour-gone", "hidden", {{"neighbor", identifier("gone")}, {"position", "left"}}, "hidden section",
         {"right-of-neighbour", "Vell.ControlItem.Hidden"}},
        {"always-hidden", "alwaysHidden", {}, "always-hidden section", {"far", "Vell.ControlItem.AlwaysHidden"}},
    };
    for (const Case& c : cases) {
        add(c.name, 5);
        pend(c.name, c.value, c.destination);

        EXPECT_EQ(relocate(), true) << c.name;

        EXPECT_EQ(neighbours(c.name), c.neighbours) << c.name;
        EXPECT_THAT(logLines.sinceLastLook(),
                    Contains(AllOf(StartsWith("INFO Relocating <com.example.app:" + c.name),
                                   EndsWith(" back to " + c.section + " after app relaunch"))))
            << c.name;
        EXPECT_THAT(manager.layoutStore().pendingRelocations().get(), IsEmpty()) << c.name;
        EXPECT_THAT(manager.layoutStore().pendingReturnDestinations().get(), IsEmpty()) << c.name;
        EXPECT_EQ(storedRelocations(), Relocations{}) << c.name;
    }
}

TEST_F(PendingRelocationTest, EntriesWithNothingToDoAreClearedUnreadableOnesDroppedAndTheRestKept) {
    add("back", 5);
    add("shown", 6);
    // Without this record "shown" would be moved, since it stands in the visible section and its
    // entry says hidden. While it is on temporary show, the entry has to wait.
    manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
        item("shown"), 1, MoveDestination::rightOfItem(item("back")), std::nullopt, MenuBarSectionName::hidden));
    const TextDictionary beside{{"neighbor", identifier("hidden")}, {"position", "left"}};
    // "back" belongs where it is and "hidden" already stands in its section, so both entries are
    // cleared; "sideways" names no section and is dropped. "gone" is not on the bar and "shown" is
    // on temporary show, so these two stay. Each entry has a return destination, to show that it
    // is kept or removed together with its entry.
    pend("back", "visible", beside);
    pend("hidden", "hidden", beside);
    pend("far", "sideways", beside);
    pend("gone", "hidden", beside);
    pend("shown", "hidden", beside);
    const auto before = order();

    EXPECT_EQ(relocate(), false);

    const Relocations kept = {{identifier("gone"), "hidden"}, {identifier("shown"), "hidden"}};
    EXPECT_EQ(manager.layoutStore().pendingRelocations().get(), kept);
    EXPECT_EQ(manager.layoutStore().pendingReturnDestinations().get(),
              (PendingReturnDestinations{{identifier("gone"), beside}, {identifier("shown"), beside}}));
    // The run has to save even though it moved nothing, or the removed entries would still be in
    // the defaults.
    EXPECT_EQ(storedRelocations(), kept);
    EXPECT_EQ(order(), before);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST_F(PendingRelocationTest, AMarkerWaitsForANewWindowOrADayAndIsThenPromotedAndHandled) {
    add("back", 5);
    // Ten hours are short of a day and the window is the same, so the entry stays exactly as
    // written.
    const std::string waiting = marker("back", 10h);
    pend("back", waiting);
    EXPECT_EQ(relocate(), false);
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre(AllOf(StartsWith("DEBUG relocatePendingItems: skipping <com.example.app:back"),
                                  EndsWith("; waitForRelaunch sentinel active (same windowID)"))));
    EXPECT_EQ(storedRelocations(), (Relocations{{identifier("back"), waiting}}));

    // Replaces the entry with an older wait. 25 hours are past the day, so the wait ends although
    // the window is the same, and the item is moved in the same run rather than the next.
    pend("back", marker("back", 25h));
    EXPECT_EQ(relocate(), true);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(AllOf(StartsWith("INFO relocatePendingItems: <com.example.app:back"),
                               EndsWith(" has new windowID; clearing waitForRelaunch sentinel"))));
    EXPECT_EQ(neighbours("back").second, kHiddenDivider);
    EXPECT_THAT(manager.layoutStore().pendingRelocations().get(), IsEmpty());
}

TEST_F(PendingRelocationTest, AnApplicationThatRelaunchedEndsTheWaitAtOnce) {
    add("back", 5);
    pend("back", marker("back", 1h));

    // The marker is only an hour old, so nothing but the new window can end this wait. The
    // relaunch has to come after the marker is made, or the marker would already name the new
    // window.
    relaunchOwner();

    EXPECT_EQ(relocate(), true);
    EXPECT_THAT(logLines.sinceLastLook(), Contains(EndsWith(" has new windowID; clearing waitForRelaunch sentinel")));
    EXPECT_EQ(neighbours("back").second, kHiddenDivider);
}

TEST_F(PendingRelocationTest, AStaleReadingStopsTheRunBeforeItsFirstMoveAndSaves) {
    add("back", 5);
    pend("back", "hidden");
    const auto before = order();

    // A preflight that answers false stops the run without counting as a failure: the result is
    // false, not empty, and the entry stays saved for a later run.
    EXPECT_EQ(relocate([] { return false; }), false);

    EXPECT_EQ(order(), before);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(StartsWith("DEBUG Stopping stale pending-item relocations before moving <com.example.app:back")));
    EXPECT_EQ(storedRelocations(), (Relocations{{identifier("back"), "hidden"}}));
}

TEST_F(PendingRelocationTest, ASecondMoveThatFailsIsReportedAndKeepsItsEntry) {
    add("back", 5);
    // With false the item does not respond to its move, which ends in the itemResponseTimeout
    // expected below.
    add("stuck", 6, false);
    pend("back", "hidden");
    pend("stuck", "hidden");

    // One failure makes the result empty even though "back" was moved. What was done before it
    // still counts: the entry of "back" is gone from the store and the defaults, and only "stuck"
    // is left to try again.
    EXPECT_EQ(relocate(), std::nullopt);

    EXPECT_EQ(neighbours("back").second, kHiddenDivider);
    EXPECT_EQ(manager.layoutStore().pendingRelocations().get(), (Relocations{{identifier("stuck"), "hidden"}}));
    EXPECT_EQ(storedRelocations(), (Relocations{{identifier("stuck"), "hidden"}}));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(AllOf(StartsWith("ERROR Failed to relocate <com.example.app:stuck"),
                               HasSubstr(" back to hidden section: EventError.itemResponseTimeout(item: "))));
    const auto reports = reportLog.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports.front(), HasSubstr("\nNote: Automatic move requested by pending item restoration.\n"));
    EXPECT_THAT(reports.front(), HasSubstr("\nExpected section: hidden section\n"));
}

TEST_F(PendingRelocationTest, AProvisionalPairLeavesEverythingAlone) {
    add("back", 5);
    // An ordinary run drops an entry that names no section, so its survival here shows that a
    // provisional pair stops the run before any entry is tidied up.
    pend("back", "sideways");

    EXPECT_EQ(relocate(nullptr, dividers(ControlItemPair::Resolution::axFrameCorrelation)), false);

    EXPECT_EQ(manager.layoutStore().pendingRelocations().get(), (Relocations{{identifier("back"), "sideways"}}));
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG relocatePendingItems: skipping for provisional AX-frame correlation"));
}

}  // namespace
}  // namespace vell::test
