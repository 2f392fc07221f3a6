/*
 * Tests of the automatic moves that keep the always-hidden divider left of the hidden one, and the
 * icon right of the hidden one, on a simulated bar. Some tests call the upkeep object directly,
 * often with a pair altered by hand to reach one condition; two run a whole cache pass and look at
 * what it publishes. enforceControlItemOrder gives true after a move, false when no move was begun
 * and nullopt when a move began and failed. As false has several causes, the tests also look at
 * the bar's order, the log and the failure reports.
 */
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"
#include "tests/Vell/ItemManager/CacheWaiter.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The bar with the always-hidden section in it and every section shown.
class ControlItemOrderTest : public DividersOnBarTest {
protected:
    // A hidden divider that is parked offscreen stops the moves under test, so the sections are
    // shown first. The look at the log then drops the lines of the set-up.
    ControlItemOrderTest() {
        showEverySection();
        logLines.sinceLastLook();
    }
    // A name that is not on the bar gives the size of the order, one past the last index, and so
    // counts as right of everything present.
    std::size_t indexOf(const std::string& name) const {
        const auto names = order();
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }
    bool isLeftOf(const std::string& left, const std::string& right) const { return indexOf(left) < indexOf(right); }
    // Drags the always-hidden divider right of the hidden one, as a person could.
    void swapDividers() {
        const WindowID hidden = dividerWindow(MenuBarSectionName::hidden);
        // The drop point comes from a callback that reads the hidden divider's frame when it is
        // called, so it fits the bar as it is by then. It lies half a point past the right edge: a
        // frame from 800 to 830 gives 830.5.
        commandDrag(statusItemOfWindow(dividerWindow(MenuBarSectionName::alwaysHidden)), [&] {
            const Rect frame = *Bridging(platform.windowServer()).cgsGetScreenRectForWindow(hidden);
            return Point{frame.maxX() + 0.5, frame.midY()};
        });
        // This has to be checked first, because a missing always-hidden divider would also pass
        // the comparison after it.
        ASSERT_LT(indexOf("Vell.ControlItem.AlwaysHidden"), order().size());
        ASSERT_TRUE(isLeftOf("Vell.ControlItem.Hidden", "Vell.ControlItem.AlwaysHidden"));
    }
    // A miss marks the test as failed but lets it run on with a default ID.
    sim::StatusItemID statusItemOfWindow(WindowID window) const {
        for (const auto& item : world.statusItems()) {
            if (item.window == window) return item.id;
        }
        ADD_FAILURE() << "no item of window " << window;
        return {};
    }
    // For a waiter whose callback has only values to record: the task it must return ends at once.
    static Task<void> nothingMore() { co_return; }
    // With window ID 0 there is no live window to ask for a frame, so the bounds given here are
    // the ones that count. The item is a copy, which leaves the caller's pair as it was.
    static MenuBarItem withoutWindow(MenuBarItem item, Rect bounds) {
        item.windowID = 0;
        item.bounds = bounds;
        return item;
    }

    // The control items' upkeep, whose moves these are.
    ControlItemMaintenance& upkeep = manager.controlItemMaintenance();
};

// The first call shows that a bar in order is left alone, so the true after the swap stands for a
// real move. The pair is read again after the swap, since it carries the bounds of its own moment.
TEST_F(ControlItemOrderTest, SwappedDividersAreMovedBackWithOneAutomaticMove) {
    EXPECT_EQ(runMove(upkeep.enforceControlItemOrder(livePair(), nullptr)), false) << "already in order";
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("order"))));

    swapDividers();
    EXPECT_EQ(runMove(upkeep.enforceControlItemOrder(livePair(), nullptr)), true);
    EXPECT_TRUE(isLeftOf("Vell.ControlItem.AlwaysHidden", "Vell.ControlItem.Hidden"));
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Control items have incorrect order"));
    EXPECT_TRUE(manager.moves().lastMoveOperationTimestamp().get());
}

// The pass that puts the dividers back publishes nothing and hands its waiter to the recache 300 ms after it, which
// publishes the sections as the repaired bar has them.
TEST_F(ControlItemOrderTest, APassThatRepairsTheOrderHandsItsWaiterToTheRecacheThatPublishes) {
    swapDividers();
    std::optional<ContinuousInstant> waiterResumedAt;
    std::int64_t cyclesWhenResumed = -1;
    // The cycle count is taken at the moment of resumption. Read at the end of the test, it could
    // not tell whether the waiter resumed before or after the recache had published.
    const CacheWaiter waiter(manager, loop, time, [&] {
        waiterResumedAt = ContinuousClock::now();
        cyclesWhenResumed = manager.cachePipeline().completedCacheCycles().get();
        return nothingMore();
    });
    std::optional<ContinuousInstant> firstPassEndedAt;
    std::int64_t cyclesAfterFirstPass = -1;
    // The lambda must outlive the task it returns, because a coroutine lambda's captures live in
    // the lambda object and not in the coroutine's frame. As a named local it lasts until the test
    // ends.
    const auto firstPass = [&]() -> Task<void> {
        auto passing = manager.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true}, waiter.token());
        co_await std::move(passing);
        firstPassEndedAt = ContinuousClock::now();
        cyclesAfterFirstPass = manager.cachePipeline().completedCacheCycles().get();
    };
    // value_or keeps the time of the first publication, so a later one cannot widen the gap that
    // is measured against the first pass.
    std::optional<ContinuousInstant> publishedAt;
    const Subscription publications =
        manager.cachePipeline().completedCacheCycles().observe([&] { publishedAt = publishedAt.value_or(ContinuousClock::now()); });

    auto running = startTask(loop, firstPass());
    advanceAwaitingItemService(time, loop, reader.itemService(), std::chrono::seconds(30));
    settle();

    ASSERT_TRUE(running.isFinished());
    EXPECT_TRUE(isLeftOf("Vell.ControlItem.AlwaysHidden", "Vell.ControlItem.Hidden"));
    // Zero cycles here and one at resumption show that the waiter slept through the end of the
    // very pass that was given its token.
    EXPECT_EQ(cyclesAfterFirstPass, 0) << "the repairing pass publishes nothing";
    ASSERT_TRUE(firstPassEndedAt && publishedAt && waiterResumedAt);
    EXPECT_GE(*publishedAt - *firstPassEndedAt, std::chrono::milliseconds(300));
    EXPECT_EQ(cyclesWhenResumed, 1) << "the waiter is resumed as the recache ends";
    EXPECT_GE(*waiterResumedAt, *publishedAt);
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG Control items have incorrect order"));
    EXPECT_THAT(lines, Contains("DEBUG Control-item reorder attempt reached moveGate; scheduling authoritative recache"));
    // The repairing move has just left a fresh timestamp, and the recache is entered with the
    // check of recent moves skipped.
    EXPECT_THAT(lines, Contains(HasSubstr("DEBUG cacheItemsRegardless: entering (skipRecentMoveCheck=true")));

    // The cached sections are compared with the geometry: each item that is not a control item is
    // placed by its bounds against both dividers and must come out in the section it is cached
    // under. The pair has to be read after the repair, as an earlier one would carry the swapped
    // bounds. The checks for emptiness keep the loops from passing with nothing to compare.
    const ControlItemPair pair = livePair();
    const ItemCache& cache = manager.itemCache.get();
    ASSERT_FALSE(cache.managedItems().empty());
    for (const MenuBarSectionName section : kAllMenuBarSectionNames) {
        for (const MenuBarItem& item : cache.items(section)) {
            if (item.tag.isControlItem()) continue;
            EXPECT_EQ(ProfileApplyState::sectionKey(item, pair.hidden.bounds.minX(), pair.hidden.bounds.maxX(),
                                                    pair.alwaysHidden->bounds),
                      section)
                << item.logDescription();
        }
    }
    EXPECT_FALSE(cache.items(MenuBarSectionName::alwaysHidden).empty());
}

// The same pass as before, but without leave to move anything. No recache has to follow, so this
// pass publishes by itself and the count is 1 while the dividers are still swapped.
TEST_F(ControlItemOrderTest, WithAutomaticMovesSuppressedThePassLeavesTheDividersAndPublishes) {
    swapDividers();

    auto running = startTask(
        loop, manager.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true, .suppressAutomaticMoves = true}));
    advanceAwaitingItemService(time, loop, reader.itemService(), std::chrono::seconds(30));
    settle();

    ASSERT_TRUE(running.isFinished());
    EXPECT_TRUE(isLeftOf("Vell.ControlItem.Hidden", "Vell.ControlItem.AlwaysHidden"));
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 1);
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains("DEBUG Control items have incorrect order")));
}

// The dividers really are swapped throughout, so a false cannot mean that the order was right. The
// log line after each call tells which condition stopped it.
TEST_F(ControlItemOrderTest, NothingMovesForAProvisionalPairAStaleSnapshotOrAParkedDivider) {
    swapDividers();
    ControlItemPair provisional = livePair();
    provisional.resolution = ControlItemPair::Resolution::axFrameCorrelation;
    EXPECT_EQ(runMove(upkeep.enforceControlItemOrder(provisional, nullptr)), false);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG Skipping control item order enforcement for provisional AX-frame correlation"));

    // The callback is asked whether the snapshot still holds, and its false ends the call before a
    // move. The calls that pass nullptr go without this question.
    EXPECT_EQ(runMove(upkeep.enforceControlItemOrder(livePair(), [] { return false; })), false);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Skipping stale control-item order enforcement"));

    // The recorded bounds are in the wrong order too: the hidden divider ends at -20000 + 30 =
    // -19970 and the always-hidden one starts right of that, at -19000. Only the parked position
    // keeps the move from starting.
    ControlItemPair parked = livePair();
    parked.hidden = withoutWindow(parked.hidden, makeRect(-20000, 0, 30, 24));
    parked.alwaysHidden = withoutWindow(*parked.alwaysHidden, makeRect(-19000, 0, 30, 24));
    EXPECT_EQ(runMove(upkeep.enforceControlItemOrder(parked, nullptr)), false);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Skipping control item order enforcement, the hidden divider is parked offscreen "
                         "(minX=-20000.0)"));
    EXPECT_TRUE(isLeftOf("Vell.ControlItem.Hidden", "Vell.ControlItem.AlwaysHidden"));
    // The swap was a person's drag and leaves no timestamp, so an empty one proves that none of
    // the three calls began a move.
    EXPECT_FALSE(manager.moves().lastMoveOperationTimestamp().get());
}

TEST_F(ControlItemOrderTest, TheOrderIsWrongFromTouchingEdgesOnAndRecordedBoundsStandInForGoneWindows) {
    const ControlItemPair live = livePair();
    struct Case {
        std::string name;
        Rect alwaysHidden;
        bool isWrong;
    };
    // The hidden divider spans 800 to 830, and the order is wrong once the other one starts at 830
    // or later. At 820 the two overlap and still count as in order. Comparisons with a NaN are
    // false, so such bounds start no move.
    const Rect hidden = makeRect(800, 0, 30, 24);
    const std::vector<Case> cases = {
        {"wholly left", makeRect(700, 0, 30, 24), false},
        {"overlapping", makeRect(820, 0, 30, 24), false},
        {"touching", makeRect(830, 0, 30, 24), true},
        {"right", makeRect(900, 0, 30, 24), true},
        {"not a number", makeRect(std::nan(""), 0, 30, 24), false},
    };
    for (const Case& c : cases) {
        // The resolution must be identity, since a provisional pair would return false in every
        // case and hide the difference between them.
        const ControlItemPair pair{withoutWindow(live.hidden, hidden), withoutWindow(*live.alwaysHidden, c.alwaysHidden),
                                   ControlItemPair::Resolution::identity};
        // A wrong order leads to a move, which cannot find the gone window after it began.
        const auto expected = c.isWrong ? std::nullopt : std::optional(false);
        EXPECT_EQ(runMove(upkeep.enforceControlItemOrder(pair, nullptr)), expected) << c.name;
    }
    // The wrong orders above did lead to failed moves. A failure over a gone window writes no
    // report, unlike the timeout in the next test.
    EXPECT_THAT(reportLog.reports(), IsEmpty()) << "a window gone is nobody's concern";
}

TEST_F(ControlItemOrderTest, AMoveThatFailsAfterItBeganIsLoggedAndReported) {
    const ControlItemPair live = livePair();
    // The item has a live window, so the move gets past the lookup that failed in the previous
    // test and ends in a timeout because the item does not respond. That kind of failure is both
    // logged and reported.
    sim::StatusItemDescription description;
    description.autosaveName = "fixed";
    description.movable = false;
    const sim::StatusItemID fixed = world.createStatusItem(launch("com.example.fixed"), description);
    settle();
    // An item that cannot move, right of the hidden divider, stands in for the always-hidden one.
    const MenuBarItem stuck = itemOf(reading(), world.statusItem(fixed)->window);
    const ControlItemPair wrongOrder{live.hidden, stuck, ControlItemPair::Resolution::identity};
    EXPECT_EQ(runMove(upkeep.enforceControlItemOrder(wrongOrder, nullptr)), std::nullopt);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Error enforcing control item order: EventError.itemResponseTimeout(item: " +
                         stuck.tag.description() + ")"));
    const auto reports = reportLog.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports.front(), HasSubstr("\nNote: Automatic move requested by control-item ordering.\n"));
    // The destination names the hidden divider as the anchor: the order is repaired by moving the
    // other item to its left, never by moving the hidden divider itself.
    EXPECT_THAT(reports.front(), HasSubstr("\nDestination: left of " + live.hidden.logDescription() + "\n"));
    // The report finds the dividers by their control items' windows.
    const WindowID hidden = dividerWindow(MenuBarSectionName::hidden);
    EXPECT_THAT(reports.front(), HasSubstr("\nhidden section divider: windowID=" + std::to_string(hidden) + " bounds=" +
                                           MoveFailureDiagnosticReport::rectDescription(
                                               *Bridging(platform.windowServer()).cgsGetScreenRectForWindow(hidden)) +
                                           "\n"));
}

TEST_F(ControlItemOrderTest, TheIconLeftOfTheHiddenDividerIsMovedBackUnlessThePersonDrags) {
    const WindowID hidden = dividerWindow(MenuBarSectionName::hidden);
    commandDrag(statusItemOfWindow(dividerWindow(MenuBarSectionName::visible)), [&] {
        const Rect frame = *Bridging(platform.windowServer()).cgsGetScreenRectForWindow(hidden);
        return Point{frame.minX() - 0.5, frame.midY()};
    });
    ASSERT_TRUE(isLeftOf("Vell.ControlItem.Visible", "Vell.ControlItem.Hidden"));
    auto items = reading();
    const MenuBarItem hiddenItem = itemOf(items, hidden);

    // The icon is on the wrong side in both calls and the items passed are the same. Only this
    // flag differs, so it alone decides whether the icon is moved.
    managers->isDraggingMenuBarItem.set(true);
    // relocateVellIconIfNeeded gives no result that is used here, so the nullopt merely fits the
    // type runMove takes and the bar's order is checked instead. The lambda is a temporary that
    // lasts until the end of this statement, so runMove has to finish the task before it returns.
    runMove([&]() -> Task<std::optional<bool>> {
        co_await upkeep.relocateVellIconIfNeeded(hiddenItem, items);
        co_return std::nullopt;
    }());
    EXPECT_TRUE(isLeftOf("Vell.ControlItem.Visible", "Vell.ControlItem.Hidden"));

    managers->isDraggingMenuBarItem.set(false);
    runMove([&]() -> Task<std::optional<bool>> {
        co_await upkeep.relocateVellIconIfNeeded(hiddenItem, items);
        co_return std::nullopt;
    }());
    EXPECT_TRUE(isLeftOf("Vell.ControlItem.Hidden", "Vell.ControlItem.Visible"));
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("INFO Relocating Vell icon <")));
}

// These calls go to relocateVellIcon itself. Both return false, so the log line is what tells the
// parked divider from the stale snapshot.
TEST_F(ControlItemOrderTest, TheIconStaysBesideAParkedDividerAndAStaleSnapshotBeginsNothing) {
    const ControlItemPair live = livePair();
    const auto icon = itemOf(reading(), dividerWindow(MenuBarSectionName::visible));
    const MenuBarItem offscreen = withoutWindow(live.hidden, makeRect(-12345.5, 0, 30, 24));
    EXPECT_EQ(runMove(upkeep.relocateVellIcon(icon, offscreen, nullptr)), false);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Skipping Vell icon relocation, the hidden divider is parked offscreen (minX=-12345.5); "
                         "moving the icon beside it would strand both"));

    EXPECT_EQ(runMove(upkeep.relocateVellIcon(icon, live.hidden, [] { return false; })), false);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Skipping stale Vell-icon relocation for " + icon.logDescription()));
}

}  // namespace
}  // namespace vell::test
