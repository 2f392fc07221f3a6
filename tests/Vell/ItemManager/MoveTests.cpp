/*
 * Runs single moves of menu bar items on a simulated bar and checks the resulting order, the
 * error, the log lines and what is left behind. Most tests take a fresh reading of the items,
 * start a move as a task, drive virtual time until it finishes and turn a thrown EventError into
 * its kind. The callbacks in the move options serve as probes from inside a running transaction.
 * The last tests need no move: they check the watchdog time, the wording of abandonment lines,
 * which failures are definitive, and how an accessibility identity is matched to a frame by
 * overlap.
 */
#include "Platform/Events/Cursor.h"
#include "Vell/Input/EventTap.h"
#include "Vell/ItemManager/Clicks/AXIdentityCatalog.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/DividersOnBarFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Kind = EventError::Kind;

// Four items of one application in the visible section of the default MacBook's bar, "a" to "d" from left to
// right, and the item manager, made with what surrounds it in the application, that moves them.
class MoveTransactionTest : public DividersOnBarTest {
protected:
    MoveTransactionTest() {
        // A larger position lies further left, which is why "a" at 0.8 comes first and "d" at 0.2
        // last.
        for (const auto& [name, position] : {std::pair("a", 0.8), std::pair("b", 0.6), std::pair("c", 0.4), std::pair("d", 0.2)}) {
            items[name] = addItem(owner, name, position);
        }
        settle();
        answerEveryItem();
        // The Mac has been up a while: the person's last input lies before any move starts.
        time.advance(1s);
        // Drops the lines written during setup, so the first look in a test sees only what the
        // test itself caused.
        logLines.sinceLastLook();
    }

    // The item as a fresh reading of the bar has it, as movers pass it.
    MenuBarItem item(const std::string& name) { return liveItem(loop, reader, name); }
    // The order of the four items; the fixture's own icon stays right of them.
    std::vector<std::string> order() const {
        // The bar also holds the dividers and the fixture's icon. Filtering by the map keeps the
        // expected orders down to the items a test placed.
        std::vector<std::string> names = barOrder(builtIn);
        std::erase_if(names, [&](const std::string& name) { return !items.contains(name); });
        return names;
    }
    // Relies on the default of isUserInitiated for a move by the person; the automatic variant
    // below differs only in that flag, which decides whether an open breaker stops it.
    static MoveOptions userMove() { return {.maxMoveAttempts = 8, .hideCursorAcrossAttempts = true}; }
    static MoveOptions automaticMove() {
        return {.maxMoveAttempts = 8, .hideCursorAcrossAttempts = true, .isUserInitiated = false};
    }

    // Starts the move; run it with `runToEnd`.
    TaskHandle<void> startMove(MenuBarItem moving, MoveDestination destination, MoveOptions options,
                               bool skipInputPause = true) {
        return startTask(loop, manager.move(std::move(moving), std::move(destination), std::nullopt, skipInputPause,
                                            std::move(options)));
    }
    // Runs the move in virtual time, long enough for its whole budget; the error it threw, if any.
    std::optional<Kind> runToEnd(TaskHandle<void>& handle) {
        // The 30 s are an upper limit in virtual time; the wait stops as soon as the task has
        // finished.
        advanceAwaitingItemService(time, loop, reader.itemService(), 30s, [&] { return handle.isFinished(); });
        settle();
        EXPECT_TRUE(handle.isFinished());
        // Only an EventError becomes a kind to compare. Any other exception leaves this method and
        // fails the test, so it can't pass for an expected refusal.
        try {
            handle.result();
        } catch (const EventError& error) {
            return error.kind();
        }
        return std::nullopt;
    }
    std::optional<Kind> runMove(const std::string& name, MoveDestination destination, MoveOptions options = userMove(),
                                bool skipInputPause = true) {
        // Reads the moving item just before the start. The destination was read by the caller, so
        // a test can pass one that has gone stale on purpose.
        auto handle = startMove(item(name), std::move(destination), std::move(options), skipInputPause);
        return runToEnd(handle);
    }
    // What every move leaves behind, however it ended.
    void expectCleanExit() {
        EXPECT_EQ(managers->hidEventManager().disableCount(), 0);
        EXPECT_TRUE(platform.cursor().isVisible());
    }
    void openBreaker() {
        // Records failures until the breaker opens, without depending on its exact threshold. The
        // limit of ten keeps a breaker that never opens from looping forever; the assertion then
        // reports it.
        for (int count = 0; count < 10 && !manager.moves().circuitBreaker().openUntil(); ++count) {
            manager.moves().circuitBreaker().record(MoveCircuitBreaker::Signal::failedMove());
        }
        ASSERT_TRUE(manager.moves().circuitBreaker().openUntil());
    }

    const sim::Pid owner = launch("com.example.app");
    std::map<std::string, sim::StatusItemID> items;
};

TEST_F(MoveTransactionTest, AMoveLandsTheItemBesideItsDestinationAndLeavesNothingBehind) {
    struct Case {
        std::string moving;
        bool left;
        std::string target;
        std::vector<std::string> order;
    };
    // Each case starts from the order the one before left: "a b c d" becomes "a d b c", then "d b
    // c a", then "c d b a". Reordering or dropping a case changes what the later ones must expect.
    const std::vector<Case> cases = {
        {"d", true, "b", {"a", "d", "b", "c"}},
        {"a", false, "c", {"d", "b", "c", "a"}},
        {"c", true, "d", {"c", "d", "b", "a"}},
    };
    for (const Case& c : cases) {
        const auto destination = c.left ? MoveDestination::leftOfItem(item(c.target))
                                        : MoveDestination::rightOfItem(item(c.target));
        EXPECT_EQ(runMove(c.moving, destination), std::nullopt) << c.moving;
        EXPECT_EQ(order(), c.order) << c.moving;
        // Pins success at the first attempt, but leaves open the way the item was moved, which
        // follows "via".
        EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("INFO Move landed: " + item(c.moving).logDescription() +
                                                                 " after 1 attempt(s) via ")))
            << c.moving;
        expectCleanExit();
    }
}

TEST_F(MoveTransactionTest, AnItemAlreadyInPlaceIsNotMovedAndNoSignalIsRecorded) {
    // A refusal is recorded first so that there is something to clear: finding the item already in
    // place must also wipe its earlier refusals.
    manager.moves().recordMacOSRefusal(item("a"));
    EXPECT_EQ(runMove("a", MoveDestination::leftOfItem(item("b")), automaticMove()), std::nullopt);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Item has correct position, cancelling move"));
    // No timestamp and no breaker event: a move that had nothing to do must count neither as a
    // recent move nor as a success or failure.
    EXPECT_FALSE(manager.moves().lastMoveOperationTimestamp().get());
    EXPECT_THAT(manager.moves().circuitBreaker().events(), IsEmpty());
    EXPECT_TRUE(manager.moves().macOSRefusals().empty());
    expectCleanExit();
}

TEST_F(MoveTransactionTest, TheItemGatesRefuseBeforeAnyEventIsPosted) {
    // Only the tag marks this as a clone; its window number is that of the real "d".
    const MenuBarItem clone = itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"),
                                           std::string(MenuBarItemTag::systemCloneTitle), windowOf(items.at("d")).number, 0});
    // Keeps the live window of "d" and swaps only the tag, so the refusal can come from nothing
    // but the tag.
    MenuBarItem clock = item("d");
    clock.tag = MenuBarItemTag::clock();
    struct Case {
        std::string name;
        MenuBarItem moving;
        MoveOptions options;
        std::optional<Kind> error;
        std::string line;
    };
    MoveOptions refusingBegin = userMove();
    refusingBegin.shouldBegin = [] { return false; };
    MoveOptions refusingProceed = userMove();
    refusingProceed.shouldProceed = [] { return false; };
    // The gates end in different ways: a failed check throws moveSuperseded, a system clone is
    // skipped without an error, and an immovable item throws itemNotMovable. An empty line means
    // that no particular log line is demanded.
    const std::vector<Case> cases = {
        {"begin check", item("d"), refusingBegin, Kind::moveSuperseded, ""},
        {"proceed check", item("d"), refusingProceed, Kind::moveSuperseded, ""},
        {"system clone", clone, userMove(), std::nullopt,
         "ERROR Skipping move for " + clone.logDescription() + " - system status item clone"},
        {"immovable", clock, userMove(), Kind::itemNotMovable,
         "ERROR move: refusing " + clock.logDescription() +
             ": static immovable system item; uniqueIdentifier=" + clock.tag.tagIdentifier() +
             ", sourcePID=" + std::to_string(clock.sourcePID.value())},
    };
    for (const Case& c : cases) {
        auto handle = startMove(c.moving, MoveDestination::leftOfItem(item("a")), c.options);
        EXPECT_EQ(runToEnd(handle), c.error) << c.name;
        const auto lines = logLines.sinceLastLook();
        if (!c.line.empty()) {
            EXPECT_THAT(lines, Contains(c.line)) << c.name;
        }
        EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"})) << c.name;
        // An unset timestamp shows that the engine never got as far as counting this as a move.
        EXPECT_FALSE(manager.moves().lastMoveOperationTimestamp().get()) << c.name;
        expectCleanExit();
    }
}

TEST_F(MoveTransactionTest, AnOpenBreakerStopsAutomaticMovesAndAUserMoveThatLandsClosesIt) {
    openBreaker();
    // The automatic move ends as superseded and leaves the bar alone, so the user's move below
    // starts from the same order and asks for the same thing.
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("a")), automaticMove()), Kind::moveSuperseded);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG Move circuit breaker open; skipping automatic move of " + item("d").logDescription()));
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));

    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("a"))), std::nullopt);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("INFO Move circuit breaker open; allowing the user's move of " + item("d").logDescription()));
    EXPECT_EQ(order(), (std::vector<std::string>{"d", "a", "b", "c"}));
    // The landed user move must close the breaker at once; no time is advanced here to let it
    // expire.
    EXPECT_FALSE(manager.moves().circuitBreaker().openUntil());
}

TEST_F(MoveTransactionTest, ABlockedItemMayOnlyMoveRight) {
    block(items.at("b"));
    // "a" is the leftmost item, so this asks for a move to the left, which a blocked item is
    // refused.
    EXPECT_EQ(runMove("b", MoveDestination::leftOfItem(item("a"))), Kind::cannotComplete);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Skipping move for " + item("b").logDescription() + " - item is blocked (x=-1)"));

    // The same blocked item is let through when it goes right, because that is the way back to a
    // visible place. It lands behind "d", at the end of the four.
    EXPECT_EQ(runMove("b", MoveDestination::rightOfItem(item("d"))), std::nullopt);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Proceeding with move of blocked " + item("b").logDescription() +
                                                   "; recovery to visible"));
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "c", "d", "b"}));
}

// How many event taps the Mac made while `action` ran. The simulator numbers its taps and event monitors in one
// order, so a tap of our own before and after brackets them; the monitors among them are those the input handling
// installs again when a move switches it back on, which are still there afterwards (one made and gone meanwhile
// would count as a tap).
template <class Action>
long tapsMadeDuring(sim::World& world, Action&& action) {
    // Adds a tap that listens to no events and removes it at once. Its ID alone is wanted, as a
    // mark of how far the numbering has come.
    const auto probe = [&world] {
        const sim::TapID tap = world.addTap(
            {sim::TapLocation::session(), sim::TapPlacement::tailAppend, sim::TapOptions::listenOnly, EventMask{}},
            [](const Event&, sim::TapVerdict) {});
        world.removeTap(tap);
        return tap;
    };
    const sim::TapID before = probe();
    action();
    const sim::TapID after = probe();
    // The bounds are strict, so neither probe is counted. Only monitors still installed can be
    // found here, as the list holds the present taps.
    const auto monitors = std::ranges::count_if(world.taps(), [&](const sim::World::TapDescription& tap) {
        const auto kind = tap.state.request.location.kind;
        return tap.state.id > before && tap.state.id < after &&
               (kind == sim::TapLocation::Kind::localMonitor || kind == sim::TapLocation::Kind::globalMonitor);
    });
    // With probes numbered 10 and 17, six IDs lie between them; if two of those are monitors, the
    // action made four taps.
    return static_cast<long>(after - before - 1) - static_cast<long>(monitors);
}

// A move's press, drag steps and release each go round the taps, but the transaction makes them once: the stray-echo
// discard, "EventTap 1", "EventTap 2" and "EventTap 3"; none outlives it.
TEST_F(MoveTransactionTest, AMoveTransactionMakesItsEventTapsOnceForAllItsSteps) {
    // Both ways of moving are held to the same count, although a faithful drag posts more steps
    // than a teleport.
    for (const bool faithfulDrag : {false, true}) {
        defaults.set("faithfulDragMoves", faithfulDrag);
        const long made = tapsMadeDuring(world, [&] {
            EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("b"))), std::nullopt) << faithfulDrag;
        });
        EXPECT_EQ(order(), (std::vector<std::string>{"a", "d", "b", "c"})) << faithfulDrag;
        EXPECT_EQ(made, 4) << faithfulDrag;
        // Counts the live EventTap objects of the application, where the number above counts what
        // the simulator handed out. Together they show that taps are neither made again for a step
        // nor kept afterwards.
        EXPECT_EQ(EventTap::liveTapCount(), 0u) << faithfulDrag;
        // Puts "d" back at the end, so that the second round starts from "a b c d" again.
        EXPECT_EQ(runMove("d", MoveDestination::rightOfItem(item("c"))), std::nullopt) << faithfulDrag;
    }
}

// The pair's source processes are settled once: the readings of the attempt, of every step of a faithful drag and
// of the verification ask only the window server.
TEST_F(MoveTransactionTest, ALandedMoveAsksTheItemServiceOnceForThePair) {
    for (const bool faithfulDrag : {false, true}) {
        defaults.set("faithfulDragMoves", faithfulDrag);
        const MenuBarItem moving = item("d");
        const MenuBarItem target = item("b");
        // Requests are matched on exactly these two windows in this order, moving item first.
        // Readings that ask about other lists of windows, such as one for the whole bar, do not
        // disturb the count.
        const std::vector<WindowID> pair = {moving.windowID, target.windowID};
        // Taken after both items were read, so the difference below covers the move and not the
        // preparation.
        const auto requestsBefore = std::ranges::count(sourcePIDRequests(), pair);
        EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(target)), std::nullopt) << faithfulDrag;
        EXPECT_EQ(order(), (std::vector<std::string>{"a", "d", "b", "c"})) << faithfulDrag;
        // Makes sure the setting really chose the intended way; otherwise both rounds might test
        // the same one.
        EXPECT_THAT(logLines.sinceLastLook(),
                    Contains(HasSubstr(faithfulDrag ? " via faithfulDrag" : " via teleport")))
            << faithfulDrag;
        EXPECT_EQ(std::ranges::count(sourcePIDRequests(), pair) - requestsBefore, 1) << faithfulDrag;
        // Back where it stood, for the next case.
        EXPECT_EQ(runMove("d", MoveDestination::rightOfItem(item("c"))), std::nullopt) << faithfulDrag;
    }
}

TEST_F(MoveTransactionTest, MovesStartedTogetherAreAdmittedOneAtATime) {
    // Both tasks are started before either is run to its end. The two moves touch different ends
    // of the bar, so the outcome shows both: "d" goes first, giving "d a b c", then "a" goes
    // behind "c", giving "d b c a".
    auto first = startMove(item("d"), MoveDestination::leftOfItem(item("a")), userMove());
    auto second = startMove(item("a"), MoveDestination::rightOfItem(item("c")), userMove());
    EXPECT_EQ(runToEnd(first), std::nullopt);
    EXPECT_EQ(runToEnd(second), std::nullopt);
    EXPECT_EQ(order(), (std::vector<std::string>{"d", "b", "c", "a"}));
    expectCleanExit();
}

// A move on another manager's engine, started from inside this manager's transaction, is still admitted by that
// engine's own gate rather than taken for a move nested in its transaction.
TEST_F(MoveTransactionTest, AMoveGateHeldByOneEngineAdmitsNothingOfAnother) {
    // Built from the same dependencies as the fixture's manager, so the two share their
    // surroundings but each has a move engine of its own.
    MenuBarItemManager other(managers->itemManagerDependencies(defaults));
    // The nested move's item and destination are read here, before the outer move runs, so the
    // callback only has to start a task.
    const MenuBarItem nestedItem = item("a");
    const MoveDestination nestedDestination = MoveDestination::rightOfItem(item("c"));
    std::optional<TaskHandle<void>> nested;
    bool admittedByOtherGate = false;
    MoveOptions options = userMove();
    options.shouldProceed = [&] {
        // The check can be called several times in one move; the optional makes sure the nested
        // move is started only once.
        if (!nested) {
            // The nested move is refused by its own begin check, so it changes nothing on the bar.
            // Its finish callback runs only while the gate is held, which makes it the proof that
            // the other engine admitted the move itself.
            MoveOptions refused{.shouldBegin = [] { return false; },
                                .didFinishWhileHoldingGate = [&] { admittedByOtherGate = true; }};
            nested = startTask(loop, other.move(nestedItem, nestedDestination, std::nullopt, true, std::move(refused)));
        }
        return true;
    };
    auto moving = startMove(item("d"), MoveDestination::leftOfItem(item("b")), options);
    EXPECT_EQ(runToEnd(moving), std::nullopt);
    ASSERT_TRUE(nested);
    // Superseded is the expected end here, as the begin check says no. The flag below is what
    // tells an admitted move from one that passed as nested.
    EXPECT_EQ(runToEnd(*nested), Kind::moveSuperseded);
    EXPECT_TRUE(admittedByOtherGate);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "d", "b", "c"}));
    expectCleanExit();
}

TEST_F(MoveTransactionTest, AMoveWaitsForThePersonsInputToPause) {
    // The button stays down for the whole wait, so input never pauses. The last argument of the
    // move is false, because the tests otherwise skip this wait.
    world.holdButton(0);
    auto held = startMove(item("d"), MoveDestination::leftOfItem(item("a")), userMove(), false);
    EXPECT_EQ(runToEnd(held), Kind::inputPauseTimedOut);
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("DEBUG move: input did not pause within ")));
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c", "d"}));

    world.releaseButton(0);
    // Releasing the button is input too, so a second of quiet must follow before the next move can
    // find a pause.
    time.advance(1s);
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("a")), userMove(), false), std::nullopt);
    EXPECT_EQ(order(), (std::vector<std::string>{"d", "a", "b", "c"}));
}

TEST_F(MoveTransactionTest, AWindowThatIsGoneEndsTheMoveWithoutLiftingAnything) {
    // Keeps a reading of "b" from before its removal, so the move gets a destination whose window
    // no longer exists.
    const MenuBarItem gone = item("b");
    world.removeStatusItem(items.at("b"));
    items.erase("b");
    settle();
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(gone)), Kind::missingDestinationBounds);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "c", "d"}));
    expectCleanExit();
}

TEST_F(MoveTransactionTest, ThePointerIsHiddenAcrossTheAttemptsAndPutBackUnlessThePersonMovedIt) {
    Cursor& cursor = platform.cursor();
    // A known place away from the bar, so that putting the pointer back can be told from leaving
    // it where the move ended.
    cursor.warp({700, 500});
    bool hiddenDuringMove = false;
    MoveOptions watching = userMove();
    // The check runs inside the transaction and so can see the pointer while it is hidden. The
    // result is gathered with "or", because a call before the hiding or after the showing must not
    // erase what another call saw.
    watching.shouldProceed = [&] {
        hiddenDuringMove = hiddenDuringMove || !cursor.isVisible();
        return true;
    };
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("a")), watching), std::nullopt);
    EXPECT_TRUE(hiddenDuringMove);
    EXPECT_TRUE(cursor.isVisible());
    EXPECT_EQ(cursor.location(), (Point{700, 500}));

    MoveOptions scrolling = userMove();
    // Scrolling from within the check counts as the person's own input during the move. The engine
    // must then give up restoring the pointer, but still has to show it again.
    scrolling.shouldProceed = [&] {
        world.scroll(0, 1);
        return true;
    };
    EXPECT_EQ(runMove("a", MoveDestination::rightOfItem(item("c")), scrolling), std::nullopt);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("DEBUG move: preserving physical pointer movement made during the transaction"));
    EXPECT_TRUE(cursor.isVisible());
}

TEST_F(MoveTransactionTest, TheRescueBringsABlockedItemRightOfTheHiddenDivider) {
    block(items.at("c"));
    auto rescue = startTask(loop, manager.rescueBlockedItem(item("c")));
    advanceAwaitingItemService(time, loop, reader.itemService(), 30s, [&] { return rescue.isFinished(); });
    EXPECT_TRUE(rescue.result());
    // "c" is now first of the four, but this order leaves out the dividers, so the whole bar is
    // searched below for the exact place.
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "a", "b", "d"}));
    const auto bar = barOrder(builtIn);
    const auto hidden = std::find(bar.begin(), bar.end(), "Vell.ControlItem.Hidden");
    ASSERT_NE(hidden, bar.end());
    // The item must be the direct neighbour on the right of the divider, not merely somewhere
    // beyond it.
    EXPECT_EQ(*(hidden + 1), "c");
}

TEST_F(MoveTransactionTest, FewerThanOneAttemptAskedForMakesOne) {
    // An owner that ignores the press makes the attempt fail, so the log has to report how many
    // were made. A first success would say 1 for any limit.
    world.setOwnerBehaviour(owner, sim::OwnerBehaviour::ignoresPress);
    MoveOptions none = userMove();
    none.maxMoveAttempts = 0;
    EXPECT_EQ(runMove("d", MoveDestination::leftOfItem(item("a")), none), Kind::itemResponseTimeout);
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr(" after 1 attempt(s) in ")));
    expectCleanExit();
}

TEST(MoveWatchdogTest, ThePointerWatchdogIsTheOptionsOwnElseFourSecondsAnAttempt) {
    struct Case {
        std::optional<Duration> watchdog;
        int attempts;
        Duration expected;
    };
    // The values fit 4 s an attempt plus 100 ms, but no less than 10 s: eight attempts give 32.1
    // s, while one would give 4.1 s and is raised to 10 s. Zero attempts are raised in the same
    // way. The option's own 6 s is taken as it is, although it lies below that minimum.
    const std::vector<Case> cases = {{6s, 8, 6s}, {std::nullopt, 8, 32100ms}, {std::nullopt, 1, 10s}, {std::nullopt, 0, 10s}};
    for (const Case& c : cases) {
        EXPECT_EQ(MoveEngine::movePointerWatchdog({.watchdogTimeout = c.watchdog, .maxMoveAttempts = c.attempts}),
                  c.expected)
            << c.attempts;
    }
}

// Adds nothing to the fixture; it only gathers the abandonment tests under a suite name of their
// own.
class MoveAbandonmentTest : public MoveTransactionTest {};

TEST_F(MoveAbandonmentTest, EachReasonWritesItsOwnLine) {
    using Reason = MoveAbandonReason;
    const MenuBarItem moving = item("a");
    const MoveDestination destination = MoveDestination::leftOfItem(item("c"));
    const auto timedOut = std::make_exception_ptr(EventError(Kind::itemResponseTimeout, moving));
    const std::string a = moving.logDescription();
    const std::string c = item("c").logDescription();
    struct Case {
        Reason reason;
        std::vector<double> positions;
        std::exception_ptr error;
        std::string line;
    };
    // Positions are rounded to whole points, 612.4 to 612 and 700.6 to 701, and a missing second
    // reading is written as "?". The error matters only for the reasons that end in "failed";
    // without one the text is "unknown error". Most lines name the destination item or the moving
    // item, so the two must have different descriptions.
    const std::vector<Case> cases = {
        {Reason::targetMoved, {612.4, 700.6}, nullptr,
         "ERROR Attempt 3: " + c + " moved from minX=612 to minX=701; abandoning the stale move"},
        {Reason::targetMoved, {612.4}, nullptr, "ERROR Attempt 3: " + c + " moved from minX=612 to minX=?; abandoning the stale move"},
        {Reason::targetRetreating, {1, 2, 3, 4}, nullptr,
         "ERROR Attempt 3: " + c + " retreated on every recent attempt (1 → 2 → 3 → 4); abandoning the move"},
        {Reason::ownerSilent, {}, timedOut, "DEBUG Attempt 3 failed: " + errorDescription(timedOut)},
        {Reason::other, {}, nullptr, "DEBUG Attempt 3 failed: unknown error"},
        {Reason::superseded, {}, nullptr, "DEBUG move: superseded during attempt 3 for " + a},
        {Reason::budgetExhausted, {}, nullptr,
         "ERROR move: all 8 attempt(s) exhausted without verifying " + a + " reached left of " + c},
        {Reason::refusedByMacOS, {}, nullptr,
         "ERROR Attempt 3: " + a + " returned to its starting origin after consecutive releases; abandoning the move"},
    };
    for (const Case& testCase : cases) {
        // Every case uses attempt 3 of 8, which is where those numbers in the expected lines come
        // from.
        manager.moves().logMoveAbandonment(testCase.reason, 3, moving, destination, testCase.positions, 8, testCase.error);
        // Demands exactly one line, so a reason that also wrote the line of another would fail.
        EXPECT_THAT(logLines.sinceLastLook(), ElementsAre(testCase.line));
    }
}

TEST_F(MoveAbandonmentTest, OnlyControlCenterItemsCountASilentOwnerAgainstThemselves) {
    const sim::Pid controlCenter = launch("com.apple.controlcenter");
    // Differs from the ordinary item "a" only in its owner, so a different answer can only come
    // from the owning process.
    MenuBarItem hosted = item("a");
    hosted.ownerPID = controlCenter;
    // The error always carries "a", also in the Control Center case. The owner is judged by the
    // item passed beside it, not by the one inside the error.
    const auto error = [&](Kind kind) { return std::make_exception_ptr(EventError(kind, item("a"))); };
    struct Case {
        std::string name;
        std::exception_ptr error;
        MenuBarItem item;
        bool definitive;
    };
    // Silence counts as definitive only for the Control Center item: an ordinary owner may just be
    // busy. Errors that say nothing about a silent owner are definitive for any item, and so is an
    // exception that is not an EventError at all.
    const std::vector<Case> cases = {
        {"silent ordinary owner", error(Kind::itemResponseTimeout), item("a"), false},
        {"unresponsive ordinary owner", error(Kind::ownerUnresponsive), item("a"), false},
        {"silent Control Center owner", error(Kind::eventOperationTimeout), hosted, true},
        {"other move error", error(Kind::missingItemBounds), item("a"), true},
        {"not a move error", std::make_exception_ptr(std::runtime_error("boom")), item("a"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MoveEngine::isDefinitiveMoveFailure(workspace, c.error, c.item), c.definitive) << c.name;
    }
}

TEST(AXIdentityCatalogTest, TheBestIdentityOverlapsMoreThanHalfOfTheSmallerFrameAndAloneTheMost) {
    using AXIdentityCatalog::AXItemIdentity;
    const auto identity = [](std::string name, Rect frame) { return AXItemIdentity{name, std::nullopt, std::nullopt, frame}; };
    // Spans x from 100 to 140 at a height of 24, an area of 960. Against another frame of the same
    // size, the overlap must therefore exceed 480.
    const Rect frame = makeRect(100, 0, 40, 24);
    struct Case {
        std::string name;
        std::vector<AXItemIdentity> identities;
        std::optional<std::string> best;
    };
    // A shift of 20 leaves 20 × 24 = 480, exactly half, and fails; a shift of 19 leaves 504 and
    // passes. The 10 × 10 frame is covered whole, 100 of its own 100, and qualifies though it is a
    // small part of the reference. Shifts of 4 to either side both leave 864, and such a tie for
    // the best gives no identity rather than a guess.
    const std::vector<Case> cases = {
        {"exact", {identity("a", frame)}, "a"},
        {"largest overlap wins", {identity("a", makeRect(110, 0, 40, 24)), identity("b", makeRect(104, 0, 40, 24))}, "b"},
        {"half is not enough", {identity("a", makeRect(120, 0, 40, 24))}, std::nullopt},
        {"just over half", {identity("a", makeRect(119, 0, 40, 24))}, "a"},
        {"a small frame inside counts by its own area", {identity("a", makeRect(110, 4, 10, 10))}, "a"},
        {"touching edges do not overlap", {identity("a", makeRect(140, 0, 40, 24))}, std::nullopt},
        {"an empty frame never qualifies", {identity("a", makeRect(100, 0, 0, 24))}, std::nullopt},
        {"a tie gives nothing", {identity("a", makeRect(104, 0, 40, 24)), identity("b", makeRect(96, 0, 40, 24))}, std::nullopt},
        {"a tie below the best does not matter",
         {identity("a", makeRect(110, 0, 40, 24)), identity("b", makeRect(90, 0, 40, 24)), identity("c", frame)}, "c"},
        {"none", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto best = AXIdentityCatalog::bestIdentity(frame, c.identities);
        // The identifier is itself optional, so no match and a match without an identifier would
        // look alike here. Every identity in the cases has a name, which keeps the two apart.
        EXPECT_EQ(best ? best->identifier : std::nullopt, c.best) << c.name;
    }
}

}  // namespace
}  // namespace vell::test
