/*
 * Moves single menu bar items through `postMoveEvents` on a simulated bar and checks where the
 * item lands, which strategy was chosen, what was logged, and what the attempt leaves behind in
 * the semaphore, pointer and timestamp. A test reads the bar for a moving item and a target, hands
 * both to `attempt`, then reads the bar again. `attempt` alternates between running the task and
 * advancing the virtual clock, and folds a result or a thrown error into one `Outcome`. Log
 * expectations depend on order, because `logLines.sinceLastLook()` starts from the previous look.
 */
#include "Platform/Events/Cursor.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// What an attempt ended with: its result, or the kind of `EventError` it threw, or the spent budget.
struct DeadlineExceeded {
    // A variant compares with `==` only if its alternatives do, and the tests compare whole
    // `Outcome` values, so this empty type needs the operator too.
    bool operator==(const DeadlineExceeded&) const = default;
};
using Outcome = std::variant<MoveTransportResult, EventError::Kind, DeadlineExceeded>;

// The default MacBook with the application's dividers, its hidden section collapsed, and the transport's attempts
// run in virtual time, a millisecond at a time, each waiting briefly for the item service's answers.
class MoveTransportTest : public DividersOnBarTest {
protected:
    // Three items of one application right of the hidden divider, "one" rightmost.
    MoveTransportTest() {
        const sim::Pid app = launch("com.example.app");
        // A lower position lies further right, so from left to right these three stand as "three",
        // "two", "one".
        for (const auto& [name, position] : {std::pair("one", 0.25), std::pair("two", 0.5), std::pair("three", 0.75)}) {
            addItem(app, name, position);
        }
        settle();
        answerEveryItem();
        // Drops the lines logged during set-up, so that a test's first look starts with its own
        // actions.
        logLines.sinceLastLook();
    }

    // The bar's items as the move reads them, left to right.
    std::vector<MenuBarItem> bar() {
        auto items = reading();
        // Sorted by left edge because `shownItems`, `parkedItems` and `leftNeighbour` take an
        // item's place in the vector as its place in the bar.
        std::sort(items.begin(), items.end(),
                  [](const MenuBarItem& a, const MenuBarItem& b) { return a.bounds.minX() < b.bounds.minX(); });
        return items;
    }
    // The on-screen items of other applications right of the hidden divider, left to right.
    std::vector<MenuBarItem> shownItems() {
        const WindowID divider = dividerWindow(MenuBarSectionName::hidden);
        const auto items = bar();
        // The divider's right edge is the boundary: an item starting exactly there already counts
        // as shown.
        const double dividerX = itemOf(items, divider).bounds.maxX();
        std::vector<MenuBarItem> shown;
        for (const MenuBarItem& item : items) {
            const sim::StatusItem* status = world.statusItemWithWindow(item.windowID);
            if (item.isOnScreen && item.bounds.minX() >= dividerX && item.ownerPID != vellPid() && status->movable) {
                shown.push_back(item);
            }
        }
        return shown;
    }
    // The movable items parked left of the dividers.
    std::vector<MenuBarItem> parkedItems() {
        std::vector<MenuBarItem> parked;
        for (const MenuBarItem& item : bar()) {
            // Being off screen is not enough: the item's right edge must also lie at or below x =
            // 0. The order of `bar()` is kept, so `back()` is the parked item furthest to the
            // right.
            if (!item.isOnScreen && item.bounds.maxX() <= 0 && item.ownerPID != vellPid()) parked.push_back(item);
        }
        return parked;
    }
    // The window left of `window` in the bar, if any.
    std::optional<WindowID> leftNeighbour(WindowID window) {
        // Works on a fresh reading, so it sees the bar after a move. Dividers count as neighbours
        // too. The search starts at the second item because the leftmost has nothing before it;
        // that item and a window not in the bar both give `nullopt`.
        const auto items = bar();
        for (std::size_t index = 1; index < items.size(); ++index) {
            if (items[index].windowID == window) return items[index - 1].windowID;
        }
        return std::nullopt;
    }

    // Runs one move to its end and returns how it ended. Without a `budget` the attempt gets a
    // fresh one. `onTick` is called after each virtual millisecond with the time elapsed so far,
    // which lets a test change the simulated world in the middle of an attempt.
    Outcome attempt(const MenuBarItem& item, const MoveDestination& destination, bool anchorAtSource = false,
                    std::optional<MoveTransactionBudget> budget = std::nullopt,
                    const std::function<void(Duration)>& onTick = nullptr) {
        auto handle = startTask(loop, manager.moves().postMoveEvents(item, destination, builtIn,
                                                             budget.value_or(MoveTransactionBudget::startingNow()),
                                                             anchorAtSource));
        Duration elapsed{};
        // The bound of 12000 ticks stops a stuck attempt after 12 virtual seconds, and the
        // expectation after the loop then reports it.
        for (int tick = 0; tick < 12000 && !handle.isFinished(); ++tick) {
            // This wait is what gives the task a chance to proceed before time moves. The clock is
            // advanced only if the task is still unfinished afterwards, so a quick answer does not
            // use up the attempt's virtual timeouts.
            runUntil(loop, [&] { return handle.isFinished(); }, std::chrono::milliseconds(2));
            if (handle.isFinished()) break;
            time.advance(std::chrono::milliseconds(1));
            elapsed += std::chrono::milliseconds(1);
            if (onTick) onTick(elapsed);
        }
        EXPECT_TRUE(handle.isFinished());
        // The permit comes back from a task of its own.
        time.runUntilIdle();
        // An error that ended the task surfaces from `result()`, so the two expected types are
        // caught here and turned into `Outcome` values. Another type of exception passes through
        // and fails the test.
        try {
            return handle.result();
        } catch (const EventError& error) {
            return error.kind();
        } catch (const MoveDeadlineExceeded&) {
            return DeadlineExceeded{};
        }
    }
    // Reads the permit count through a task, as the semaphore's value is itself awaited. Exactly
    // one permit means free; a read that does not finish counts as not free.
    bool semaphoreIsFree() {
        auto handle = startTask(loop, manager.moves().eventSemaphore().value());
        time.runUntilIdle();
        return handle.isFinished() && handle.result() == 1;
    }
    // Looks the item up by window in the simulated world, then reads the position stored under its
    // status item's id. A window without a status item gives `nullopt`.
    std::optional<double> storedPositionOf(const MenuBarItem& item) {
        const sim::StatusItem* status = world.statusItemWithWindow(item.windowID);
        return status ? storedPosition(status->id) : std::nullopt;
    }
    // Unwraps a successful outcome. For an error it records a failure and returns a default result
    // instead of letting `std::get` throw, so the test's remaining expectations still run and
    // report.
    static MoveTransportResult result(const Outcome& outcome) {
        EXPECT_TRUE(std::holds_alternative<MoveTransportResult>(outcome));
        return std::holds_alternative<MoveTransportResult>(outcome) ? std::get<MoveTransportResult>(outcome)
                                                                    : MoveTransportResult{};
    }
};

TEST_F(MoveTransportTest, ATeleportLandsTheItemRightOfItsTargetAndRewritesItsPosition) {
    const auto shown = shownItems();
    ASSERT_GE(shown.size(), 2U);
    // `shown` is a snapshot, so `moving` and `target` keep the bounds they had before the move.
    // The item starts left of its target and must therefore pass it to end up on its right.
    const MenuBarItem& moving = shown[0];
    const MenuBarItem& target = shown[1];
    // Read before the attempt because the move rewrites the stored value; the later comparison
    // only asks that it changed, not for a particular number.
    const auto positionBefore = storedPositionOf(moving);
    const MoveTransportResult done = result(attempt(moving, MoveDestination::rightOfItem(target)));
    EXPECT_EQ(done.strategy, MoveStrategy::teleport);
    // The 250 milliseconds here are the same value that the log line below gives as 0.25 seconds.
    EXPECT_EQ(done.operationTimeout, std::chrono::milliseconds(250));
    EXPECT_FALSE(done.leftAtStartingOrigin);
    EXPECT_EQ(leftNeighbour(moving.windowID), target.windowID);
    EXPECT_NE(storedPositionOf(moving), positionBefore);
    EXPECT_TRUE(semaphoreIsFree());
    EXPECT_TRUE(platform.cursor().isVisible());
    EXPECT_TRUE(manager.moves().lastMoveOperationTimestamp().get());
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("INFO Move strategy: teleport for " + moving.logDescription() + "; press at (")));
    EXPECT_THAT(lines, Contains("DEBUG Move operation timeout: 0.25 seconds"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("outlived"))));
}

TEST_F(MoveTransportTest, AnAttemptAnchoredAtTheSourcePressesTheItemsCentre) {
    const auto shown = shownItems();
    ASSERT_GE(shown.size(), 2U);
    // Here the item starts to the right of its target and moves to the left of it, the opposite
    // direction to the test before.
    const MenuBarItem& moving = shown[1];
    const MenuBarItem& target = shown[0];
    const MoveTransportResult done = result(attempt(moving, MoveDestination::leftOfItem(target), true));
    EXPECT_EQ(done.strategy, MoveStrategy::sourceAnchoredTeleport);
    EXPECT_EQ(leftNeighbour(target.windowID), moving.windowID);
    // Built from the snapshot's bounds, which are those before the move. A press at the item's new
    // place, or beside the target, would give other coordinates and not match.
    const std::string press = "press at (" + doubleDescription(moving.bounds.midX()) + "," +
                              doubleDescription(moving.bounds.midY()) + ")";
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("Move strategy: sourceAnchoredTeleport for " +
                                                             moving.logDescription() + "; " + press)));
}

// The bar makes room under the pointer from the press on, as under a drag, so the planned point stays beside the
// parked item: one attempt lands the item there on either side. Left of it, the room pushes it on, which the third
// read sees.
TEST_F(MoveTransportTest, AnItemMovedBesideAParkedOneIsTeleportedIntoTheHiddenPart) {
    for (const bool rightOfTarget : {true, false}) {
        SCOPED_TRACE(rightOfTarget ? "right of the parked item" : "left of it");
        // Both lists are read again on each pass, since the first pass takes an item out of the
        // shown part and puts it among the hidden ones.
        const auto shown = shownItems();
        const auto parked = parkedItems();
        ASSERT_FALSE(shown.empty());
        ASSERT_FALSE(parked.empty());
        const MenuBarItem moving = shown.back();
        const MenuBarItem target = parked.back();
        const MoveDestination destination =
            rightOfTarget ? MoveDestination::rightOfItem(target) : MoveDestination::leftOfItem(target);
        const MoveTransportResult done = result(attempt(moving, destination));
        EXPECT_EQ(done.strategy, MoveStrategy::parkedTeleport);
        // Both sides are checked through the left neighbour: for a move to the right, the target
        // must stand directly before the moved item; for a move to the left, the moved item
        // directly before the target.
        EXPECT_EQ(leftNeighbour(rightOfTarget ? moving.windowID : target.windowID),
                  rightOfTarget ? target.windowID : moving.windowID);
        EXPECT_FALSE(itemOf(bar(), moving.windowID).isOnScreen);
        const auto lines = logLines.sinceLastLook();
        // Counts the lines instead of searching for one, so a repeated message fails as well: none
        // may appear for the right side and exactly one for the left.
        EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) {
                      return line.find("DEBUG Parked release kept planned point ") != std::string::npos;
                  }),
                  rightOfTarget ? 0 : 1);
    }
}

TEST_F(MoveTransportTest, AFaithfulDragReleasesAtTheDestinationOnTheItemsTopEdge) {
    // This setting selects the drag. The attempt below also asks for anchoring at the source,
    // which in the earlier test led to `sourceAnchoredTeleport`, and so shows that the setting
    // wins.
    defaults.set("faithfulDragMoves", true);
    const auto shown = shownItems();
    ASSERT_GE(shown.size(), 2U);
    const MenuBarItem& moving = shown[0];
    const MenuBarItem& target = shown[1];
    const MoveTransportResult done = result(attempt(moving, MoveDestination::rightOfItem(target), true));
    EXPECT_EQ(done.strategy, MoveStrategy::faithfulDrag) << "anchoring at the source changes no faithful drag";
    EXPECT_EQ(leftNeighbour(moving.windowID), target.windowID);
    // The press is expected at the middle of the item's width but at `minY`, its top edge, where
    // the source-anchored teleport uses `midY`.
    const std::string press = "press at (" + doubleDescription(moving.bounds.midX()) + "," +
                              doubleDescription(moving.bounds.minY()) + ")";
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("faithfulDrag for " + moving.logDescription() + "; " + press)));
}

TEST_F(MoveTransportTest, ASpentBudgetThrowsBeforeAnythingIsHeld) {
    const auto shown = shownItems();
    ASSERT_GE(shown.size(), 2U);
    // A budget of zero whose time source stays at zero, so nothing is left from the very start and
    // the outcome does not depend on how fast the test runs.
    const MoveTransactionBudget spent(Duration::zero(), [] { return Duration::zero(); },
                                      [](Duration) -> Task<void> { co_return; });
    EXPECT_EQ(attempt(shown[0], MoveDestination::rightOfItem(shown[1]), false, spent), Outcome(DeadlineExceeded{}));
    EXPECT_TRUE(semaphoreIsFree());
    // An unset timestamp shows that the attempt ended before it was recorded as a move operation;
    // a successful teleport sets it.
    EXPECT_FALSE(manager.moves().lastMoveOperationTimestamp().get());
}

TEST_F(MoveTransportTest, AGoneOrUnresponsiveTargetProcessIsRefusedWithThePointerUntouched) {
    const auto shown = shownItems();
    ASSERT_GE(shown.size(), 2U);
    // A copy, not a reference, because its `sourcePID` is changed below while `shown[0]` must stay
    // intact for the second half of the test.
    MenuBarItem moving = shown[0];
    // Launching an application and quitting it yields a process ID that was real but no longer
    // runs.
    const sim::Pid gone = launch("com.example.gone");
    world.quit(gone);
    // With this setting off the events go to the item's source process rather than the window's
    // owner, so both the answer for the window and `sourcePID` are pointed at the dead process.
    defaults.set("postMoveEventsToWindowOwner", false);
    answer(moving.windowID, gone);
    moving.sourcePID = gone;
    const Point pointer = platform.cursor().location();
    EXPECT_EQ(attempt(moving, MoveDestination::rightOfItem(shown[1])), Outcome(EventError::Kind::cannotComplete));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR postMoveEvents: target PID " + std::to_string(gone) + " for " +
                         moving.logDescription() + " is dead; skipping move"));
    EXPECT_EQ(platform.cursor().location(), pointer);
    EXPECT_TRUE(platform.cursor().isVisible());
    EXPECT_FALSE(manager.moves().lastMoveOperationTimestamp().get());
    EXPECT_TRUE(semaphoreIsFree());

    // Puts back the setting and the answers, so that the second refusal can only come from the
    // owner being unresponsive and not from the dead process.
    defaults.remove("postMoveEventsToWindowOwner");
    answerEveryItem();
    // The process still exists here but does not respond, which must give its own error kind,
    // `ownerUnresponsive`, instead of `cannotComplete`.
    world.setUnresponsive(shown[0].ownerPID, true);
    EXPECT_EQ(attempt(shown[0], MoveDestination::rightOfItem(shown[1])), Outcome(EventError::Kind::ownerUnresponsive));
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("is unresponsive; skipping move")));
    world.setUnresponsive(shown[0].ownerPID, false);
}

TEST_F(MoveTransportTest, AnItemThatDoesNotReactIsReleasedByTheFallbackAndLearnsALongerTimeout) {
    const auto shown = shownItems();
    ASSERT_GE(shown.size(), 2U);
    const MenuBarItem& moving = shown[0];
    world.setOwnerBehaviour(moving.ownerPID, sim::OwnerBehaviour::ignoresPress);
    EXPECT_EQ(attempt(moving, MoveDestination::rightOfItem(shown[1])), Outcome(EventError::Kind::itemResponseTimeout));
    // The failed attempt raises the timeout kept for this item's tag: 375 milliseconds is half as
    // much again as the 250 a first attempt reports.
    EXPECT_EQ(manager.moves().moveOperationTimeout(moving.tag), std::chrono::milliseconds(375));
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("ERROR Move events failed, posting fallback"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Fallback failed"))));
    // Moves the clock well past the end of the attempt, so that a message logged late would have
    // appeared by the next look.
    time.advance(std::chrono::seconds(4));
    time.runUntilIdle();
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("outlived")))) << "the fallback was confirmed";
    EXPECT_TRUE(semaphoreIsFree());
    EXPECT_TRUE(platform.cursor().isVisible());
}

TEST_F(MoveTransportTest, AFallbackThatFailsReleasesThePressAtOnceAndKeepsTheError) {
    const auto shown = shownItems();
    ASSERT_GE(shown.size(), 2U);
    const MenuBarItem& moving = shown[0];
    world.setOwnerBehaviour(moving.ownerPID, sim::OwnerBehaviour::ignoresPress);
    // The owner stops answering while the attempt waits for its item, so the fallback's round trip cannot end.
    const auto stopAnswering = [&](Duration elapsed) {
        // The clock moves in steps of one millisecond, so this equality holds exactly once. At 100
        // milliseconds the attempt is still within its 250 millisecond wait for the item: the
        // press is out and the fallback has not begun.
        if (elapsed == std::chrono::milliseconds(100)) world.setUnresponsive(moving.ownerPID, true);
    };
    // The outcome must be the first error, the item's missing reaction. The fallback's own
    // `eventOperationTimeout` appears only in the log.
    EXPECT_EQ(attempt(moving, MoveDestination::rightOfItem(shown[1]), false, std::nullopt, stopAnswering),
              Outcome(EventError::Kind::itemResponseTimeout));
    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains(HasSubstr("ERROR Fallback failed with error: EventError.eventOperationTimeout")));
    time.advance(std::chrono::seconds(4));
    time.runUntilIdle();
    EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("outlived")))) << "the guard was ended at once";
    world.setUnresponsive(moving.ownerPID, false);
}

}  // namespace
}  // namespace vell::test
