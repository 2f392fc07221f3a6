/*
 * Tests separately the two steps an accessibility click is built on: noticing that an item
 * reacted, and pressing its element. Noticing compares a snapshot with the windows as they are
 * later, once in detectReaction or repeatedly in waitForReaction, so the snapshot has to be taken
 * before the change it should reveal. Pressing looks for the element at the item's centre, then
 * among the children of a process's status item bar, and throws an ActivationError if it fails.
 * Two applications stand side by side so that windows and elements of the wrong process can be
 * offered as well.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Vell/ItemManager/Clicks/AXItemActivator.h"
#include "Vell/ItemManager/Clicks/ClickReactionVerifier.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ClickReactionVerifier::Reaction;
using ActivationKind = AXItemActivator::ActivationError::Kind;

// Two applications with an item each on the simulated bar, side by side.
class ClickReactionTest : public MenuBarItemManagerTest {
protected:
    // The source stays unset unless a test names one, because a known source changes both which
    // processes a snapshot watches and whose bar is searched for the element.
    MenuBarItem item(sim::StatusItemID statusItem, std::optional<ProcessID> source = std::nullopt) const {
        MenuBarItem result = itemOfWindow(windowOf(statusItem).number, frameOf(statusItem));
        result.ownerPID = world.statusItem(statusItem)->owner;
        result.sourcePID = source;
        return result;
    }
    // A window of `owner` at `level` under the item, as a menu opening would make it.
    sim::WindowNumber openWindow(sim::Pid owner, WindowLevel level) {
        return world.openWindow(owner, std::nullopt, makeRect(600, 40, 200, 100), {.level = level});
    }
    // Runs the wait as a task, so that a test can open windows, move time or cancel while it is
    // pending.
    TaskHandle<Reaction> startWait(const ClickReactionVerifier::Snapshot& snapshot) {
        return startTask(loop, ClickReactionVerifier::waitForReaction(bridging, snapshot));
    }
    // Returns nullopt when activate() returns normally. Other exception types are not caught and
    // so fail the test. Some tests call it only for the press and drop the result.
    std::optional<ActivationKind> activationFailure(const MenuBarItem& item) {
        try {
            AXItemActivator::activate(bridging, item);
        } catch (const AXItemActivator::ActivationError& error) {
            return error.kind();
        }
        return std::nullopt;
    }

    sim::Pid app = launch("com.example.app");
    sim::Pid other = launch("com.example.other");
    sim::StatusItemID appItem = addItem(app, "status", 10);
    sim::StatusItemID otherItem = addItem(other, "other", 20);
};

TEST_F(ClickReactionTest, TheReactionWindowIsTheFirstOfTheItemsProcessesAtAMenuLevelElseTheFirstOfTheirs) {
    const auto window = [](WindowID id, ProcessID owner, std::int64_t layer, std::string ownerName = "App") {
        return WindowInfo{.windowID = id, .ownerPID = owner, .layer = layer, .ownerName = std::move(ownerName)};
    };
    struct Case {
        std::string name;
        std::vector<WindowInfo> windows;
        std::optional<WindowID> expected;
    };
    // The item's processes are 7 and 8, and 9 is a stranger. Level beats position: a normal window
    // listed first loses to a later one at a menu level. An owner named "Window Server" makes a
    // window count at layer 3, while layer 5 under an ordinary name does not, so that case falls
    // back to window 2, the first of theirs.
    const std::vector<Case> cases = {
        {"none of theirs", {window(1, 9, windowLevels::popUpMenu)}, std::nullopt},
        {"a normal window, then a pop-up menu", {window(1, 7, 0), window(2, 7, windowLevels::popUpMenu)}, 2},
        {"just below the pop-up menu level", {window(1, 7, 0), window(2, 7, windowLevels::popUpMenu - 1)}, 2},
        {"the status level", {window(1, 7, 0), window(2, 8, windowLevels::status)}, 2},
        {"the main menu level", {window(1, 7, 0), window(2, 7, windowLevels::mainMenu)}, 2},
        {"owned by the window server", {window(1, 7, 0), window(2, 7, 3, "Window Server")}, 2},
        {"no menu level: the first of theirs", {window(1, 9, windowLevels::popUpMenu), window(2, 7, 0), window(3, 8, 5)}, 2},
        {"another process's menu is skipped", {window(1, 9, windowLevels::popUpMenu), window(2, 7, 0)}, 2},
    };
    for (const Case& c : cases) {
        const auto found = ClickReactionVerifier::reactionWindow(c.windows, {7, 8});
        EXPECT_EQ(found ? std::optional(found->windowID) : std::nullopt, c.expected) << c.name;
    }
}

TEST_F(ClickReactionTest, ASnapshotHoldsTheOwnerAndTheSourceWhenKnownTheItemAndTheWindowsOnScreen) {
    const auto withSource = ClickReactionVerifier::snapshot(bridging, item(appItem, other));
    // Both processes are kept, so a window opened by either one counts as the item's reaction.
    EXPECT_EQ(withSource.pids, (std::set<ProcessID>{app, other}));
    EXPECT_EQ(withSource.itemWindowID, windowOf(appItem).number);
    EXPECT_EQ(withSource.itemBounds, frameOf(appItem));
    // The set of windows on screen covers other applications too, not just the item's processes.
    EXPECT_TRUE(withSource.onScreenWindowIDs.contains(windowOf(otherItem).number));
    EXPECT_EQ(ClickReactionVerifier::snapshot(bridging, item(appItem)).pids, std::set<ProcessID>{app});
}

TEST_F(ClickReactionTest, AWindowOfTheItemsProcessesIsFoundAtOnceOrAtTheNextLookAndAnUnrelatedOneIsNot) {
    const auto snapshot = ClickReactionVerifier::snapshot(bridging, item(appItem));
    const sim::WindowNumber menu = openWindow(app, windowLevels::popUpMenu);
    auto atOnce = startWait(snapshot);
    settle();
    ASSERT_TRUE(atOnce.isFinished()) << "a reaction that came before the call is found without waiting";
    EXPECT_EQ(atOnce.result(), Reaction::newWindow(menu));

    world.closeWindow(menu);
    // This snapshot is taken after the menu has closed, so only windows opened from here on are
    // new to it.
    auto later = startWait(ClickReactionVerifier::snapshot(bridging, item(appItem)));
    openWindow(other, windowLevels::popUpMenu);
    time.advance(100ms);
    EXPECT_FALSE(later.isFinished()) << "another application's window is no reaction";
    // A normal level is enough, since the application has no new window at a menu level to prefer.
    // It opens at 100 ms and is found one interval later, at the 120 ms look.
    const sim::WindowNumber late = openWindow(app, windowLevels::normal);
    time.advance(20ms);
    ASSERT_TRUE(later.isFinished());
    EXPECT_EQ(later.result(), Reaction::newWindow(late));
}

TEST_F(ClickReactionTest, NothingSeenEndsInNoReactionAtTheFirstLookPastTheQuarterSecondAndCancellingEndsItToo) {
    // Looks come every 20 ms. The one at 240 ms still lies before the 250 ms deadline, so the wait
    // sleeps once more and gives up at 260 ms, not at 250.
    auto quiet = startWait(ClickReactionVerifier::snapshot(bridging, item(appItem)));
    time.advance(260ms - 1ms);
    EXPECT_FALSE(quiet.isFinished()) << "the look at 240 ms is before the deadline, so one more follows";
    time.advance(1ms);
    ASSERT_TRUE(quiet.isFinished());
    EXPECT_EQ(quiet.result(), Reaction::noReaction());

    auto cancelled = startWait(ClickReactionVerifier::snapshot(bridging, item(appItem)));
    // 30 ms falls between the looks at 20 and 40 ms. Cancelling wakes the sleeping task without
    // time moving on, and it ends with an ordinary result instead of an exception.
    time.advance(30ms);
    cancelled.cancel();
    settle();
    ASSERT_TRUE(cancelled.isFinished());
    EXPECT_EQ(cancelled.result(), Reaction::noReaction());
}

TEST_F(ClickReactionTest, TheItemWindowChangesWhenItGrowsByMoreThanOnePointOrLeavesTheDisplays) {
    struct Case {
        double length;
        bool changed;
    };
    // From a length of 30, a difference of exactly one point (31 or 29) is tolerated and two
    // points (32 or 28) are a change, so shrinking counts as much as growing.
    for (const Case c : {Case{31, false}, Case{32, true}, Case{29, false}, Case{28, true}}) {
        // The length goes back to 30 before each snapshot; otherwise a case would be measured from
        // the length the previous one left behind.
        world.setLength(appItem, 30);
        const auto snapshot = ClickReactionVerifier::snapshot(bridging, item(appItem));
        world.setLength(appItem, c.length);
        EXPECT_EQ(ClickReactionVerifier::hasItemWindowChanged(bridging, snapshot), c.changed) << c.length;
        EXPECT_EQ(ClickReactionVerifier::detectReaction(bridging, snapshot),
                  c.changed ? std::optional(Reaction::itemWindowChanged()) : std::nullopt)
            << c.length;
    }
    world.setLength(appItem, 30);
    const auto onScreen = ClickReactionVerifier::snapshot(bridging, item(appItem));
    world.removeStatusItem(appItem);
    EXPECT_TRUE(ClickReactionVerifier::hasItemWindowChanged(bridging, onScreen)) << "the window went away";
    // Same item and bounds, but with no window recorded as on screen. A missing window is a change
    // only if the snapshot had seen it there.
    ClickReactionVerifier::Snapshot neverShown = onScreen;
    neverShown.onScreenWindowIDs.clear();
    EXPECT_FALSE(ClickReactionVerifier::hasItemWindowChanged(bridging, neverShown))
        << "it was not on screen before either";
}

TEST_F(ClickReactionTest, ThePressOpensTheItemsMenuThroughTheElementAtItsCentreWithTheShortMessagingTimeOut) {
    // findElement() only looks the element up, so its process and time-out can be checked before
    // activate() presses it.
    const auto found = AXItemActivator::findElement(item(appItem));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid(), app);
    // The value is in seconds and limits how long a call to the item's process may block.
    EXPECT_FLOAT_EQ(found->messagingTimeout(), 0.25F);
    EXPECT_EQ(activationFailure(item(appItem)), std::nullopt);
    EXPECT_EQ(world.openMenuItem(), appItem);
}

TEST_F(ClickReactionTest, WithoutAHitTheItemIsFoundAmongTheStatusItemBarChildrenOfItsSourceElseItsOwner) {
    struct Case {
        std::string name;
        std::optional<ProcessID> source;
        bool hasExtrasMenuBar;
        std::optional<ActivationKind> failure;
    };
    // A known source replaces the owner instead of adding to it: in the last case the owner's bar
    // does show the item, yet the search stays with the source and fails.
    const std::vector<Case> cases = {
        {"the owner's bar", std::nullopt, true, std::nullopt},
        {"no bar", std::nullopt, false, ActivationKind::elementNotFound},
        {"the source's bar, which does not show it", other, true, ActivationKind::elementNotFound},
    };
    for (const Case& c : cases) {
        world.setExtrasMenuBar(app, c.hasExtrasMenuBar);
        // With the lookup by position failing, the element can only come from the children of the
        // bar.
        world.faults().arm({.call = "accessibility.elementAtPosition", .kind = sim::FaultKind::errorCode});
        EXPECT_EQ(activationFailure(item(appItem, c.source)), c.failure) << c.name;
        EXPECT_EQ(world.openMenuItem().has_value(), !c.failure) << c.name;
        // Cleared before the closing press below, so that the press can find its element by
        // position again.
        world.faults().clear();
        if (world.openMenuItem()) activationFailure(item(appItem));  // a second press closes the menu
    }
}

// The element at the centre of stale bounds belongs to the neighbouring application: it is never pressed.
TEST_F(ClickReactionTest, AnElementOfAnotherProcessAtTheCentreIsPassedOverForTheOwnersBar) {
    // The owner is still the first application, so the neighbour's element at the centre is
    // rejected by its process. The owner's bar does hold the item, but not at these bounds, and
    // the search ends there.
    MenuBarItem stale = item(appItem);
    stale.bounds = frameOf(otherItem);
    EXPECT_EQ(activationFailure(stale), ActivationKind::elementNotFound);
    EXPECT_EQ(world.openMenuItem(), std::nullopt);

    // Slightly wrong bounds still work: the item is 30 points wide, so a centre moved by 4 stays
    // well within the 15 points to its edge.
    MenuBarItem near = item(appItem);
    near.bounds.origin.x += 4;  // still over its own window
    EXPECT_EQ(activationFailure(near), std::nullopt);
    EXPECT_EQ(world.openMenuItem(), appItem);
}

TEST_F(ClickReactionTest, AnElementFrameThatGrownByTenPointsMissesTheItemIsAMismatchAndNothingIsPressed) {
    struct Case {
        double offset;
        std::optional<ActivationKind> failure;
    };
    // The item is 30 points wide: a frame 40 points off still touches it once grown by 10; 40.5 does not.
    for (const Case c : {Case{39.5, std::nullopt}, Case{40.5, ActivationKind::frameMismatch}}) {
        // Take an item from 0 to 30. A frame starting at 39.5 begins at 29.5 once grown and
        // overlaps it; one starting at 40.5 begins at 30.5 and misses.
        world.setItemAXOffset(appItem, {c.offset, 0});  // the element at the item's centre stands that far off
        EXPECT_EQ(activationFailure(item(appItem)), c.failure) << c.offset;
        EXPECT_EQ(world.openMenuItem().has_value(), !c.failure) << c.offset;
        if (world.openMenuItem()) activationFailure(item(appItem));
    }
}

TEST_F(ClickReactionTest, APressThatReportsAnErrorCountsOnlyWhenTheItemWasSeenReactingAtOnce) {
    // This fault carries the action out and then reports an error, so activate() has to look for a
    // reaction before it decides that the press failed.
    world.faults().arm({.call = "accessibility.performAction", .kind = sim::FaultKind::actThenFail});
    EXPECT_EQ(activationFailure(item(appItem)), std::nullopt) << "the menu opened although the press failed";
    EXPECT_EQ(world.openMenuItem(), appItem);

    // The menu from the first half is still open. It was there before this press, so it does not
    // count as a reaction to it.
    world.faults().arm({.call = "accessibility.performAction", .kind = sim::FaultKind::errorCode});
    EXPECT_EQ(activationFailure(item(appItem)), ActivationKind::actionFailed) << "nothing happened";
}

// The item manager's log lines contain these texts when a press fails, so changing one changes the
// lines that the click tests expect.
TEST_F(ClickReactionTest, ActivationErrorsNameTheirCase) {
    using AXItemActivator::ActivationError;
    EXPECT_STREQ(ActivationError(ActivationKind::elementNotFound).what(), "ActivationError.elementNotFound");
    EXPECT_STREQ(ActivationError(ActivationKind::frameMismatch).what(), "ActivationError.frameMismatch");
    EXPECT_STREQ(ActivationError(ActivationKind::actionFailed).what(), "ActivationError.actionFailed");
}

}  // namespace
}  // namespace vell::test
