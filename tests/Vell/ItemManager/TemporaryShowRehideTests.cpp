/*
 * Runs the pass that puts temporarily shown menu bar items back, over a simulated bar, clock and
 * log. A test records what is shown, starts a pass with rehide() and checks the log, the item's
 * neighbours and what is still recorded. Reading the log also empties it, so a look whose result
 * is unused marks where the lines of interest begin. A pass without force may decide to wait and
 * arm a timer; simulated time then has to be advanced for the next pass to start.
 */
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Vell/ItemManager/RelocationBarFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using RehideContext = std::shared_ptr<TemporarilyShownItemContext>;

// The bar of the relocation tests with "hidden" shown for a while left of "visible" by a real move, recorded
// as a show records it, to go back left of the hidden divider.
class RehideTest : public RelocationBarTest {
protected:
    // Only the move is made; no click follows, so no menu is open and the context knows no
    // interface window until a test gives it one. The log is emptied last, to keep the lines of
    // this move out of what the tests compare.
    RehideContext showHidden() {
        auto moving = startTask(loop, manager.move(item("hidden"), MoveDestination::leftOfItem(item("visible")),
                                                   builtIn, true, TemporaryShows::temporaryShowMoveOptions()));
        advanceAwaitingItemService(time, loop, reader.itemService(), 30s, [&] { return moving.isFinished(); });
        EXPECT_NO_THROW(moving.result());
        const auto destination = MoveDestination::leftOfItem(item(std::string(kHiddenDivider)));
        const auto context = record(item("hidden"));
        // The checks for empty stores in expectBackWithoutPendingEntries() mean something only
        // because an entry is made here for the pass to clear.
        manager.temporaryShows().recordPendingReturn(item("hidden").tag, MenuBarSectionName::hidden, destination);
        logLines.sinceLastLook();
        return context;
    }
    // The returned pointer is the one the manager holds, so a test can set counters and times on
    // it between passes and read what a pass changed. No pending return is stored, unlike in
    // showHidden().
    RehideContext record(const MenuBarItem& shown) {
        const auto context = std::make_shared<TemporarilyShownItemContext>(
            shown, builtIn, MoveDestination::leftOfItem(item(std::string(kHiddenDivider))), std::nullopt,
            MenuBarSectionName::hidden);
        manager.temporaryShows().recordShownItem(context);
        return context;
    }
    // The 60 s are simulated and an upper limit, with room for several failed moves. The second
    // argument says that no show started this pass, which is also what started() expects in the
    // log.
    void rehide(bool force) {
        auto handle = startTask(loop, manager.rehideTemporarilyShownItems(force, false));
        advanceAwaitingItemService(time, loop, reader.itemService(), 60s, [&] { return handle.isFinished(); });
        EXPECT_TRUE(handle.isFinished());
    }
    // The pair holds the left and the right neighbour: the item is back when it stands between the
    // two dividers.
    bool isBack() const {
        return neighbours("hidden") == std::pair(std::string(kAlwaysHiddenDivider), std::string(kHiddenDivider));
    }
    // Being in place is not enough: the pass must also forget the item in memory and in both
    // stored maps, and must not end with the bulk-apply flag raised or the cursor hidden.
    void expectBackWithoutPendingEntries() {
        EXPECT_TRUE(isBack());
        EXPECT_THAT(manager.temporaryShows().shownItems(), IsEmpty());
        EXPECT_THAT(manager.layoutStore().pendingRelocations().get(), IsEmpty());
        EXPECT_THAT(manager.layoutStore().pendingReturnDestinations().get(), IsEmpty());
        EXPECT_FALSE(manager.profileApplyState().isBulkApplyInProgress().get());
        EXPECT_TRUE(world.isCursorVisible());
    }
    static std::string started(bool force) {
        return "DEBUG rehideTemporarilyShownItems: started (force=" + std::string(force ? "true" : "false") +
               ", isCalledFromTemporarilyShow=false)";
    }
    std::string menuOpenLine() const { return "DEBUG Menu bar item interface is shown, so waiting to rehide"; }
};

// With nothing recorded even the started() line is left out, and a timer would show itself by the
// line with its interval.
TEST_F(RehideTest, AnEmptyListReturnsAtOnceWithoutALine) {
    rehide(false);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST_F(RehideTest, AForcedPassMovesTheItemBackWhileItsMenuIsOpen) {
    const RehideContext context = showHidden();
    // An open menu makes a pass without force wait, as the next test shows; with force the pass
    // must not even log that it saw one.
    const WindowID menu = world.openWindow(owner, "Menu", makeRect(300, 40, 200, 300), {.level = windowLevels::popUpMenu});
    context->shownInterfaceWindow = WindowInfo::fromWindowID(bridging, menu);

    rehide(true);

    expectBackWithoutPendingEntries();
    const auto lines = logLines.sinceLastLook();
    EXPECT_EQ(lines.front(), started(true));
    EXPECT_THAT(lines, Contains("DEBUG Rehiding temporarily shown items"));
    EXPECT_THAT(lines, Contains("DEBUG All items were successfully rehidden"));
    EXPECT_THAT(lines, Not(Contains(menuOpenLine())));
}

// One open menu holds up the whole pass. The other item has no interface window of its own, yet it
// is left alone too and loses its closedSince, so its grace interval has to begin anew.
TEST_F(RehideTest, AShowingInterfaceHoldsBackEveryItemAndRestartsTheirGraceInterval) {
    const RehideContext shown = showHidden();
    const RehideContext other = record(appItem("com.example.app", "elsewhere", owner));
    other->closedSince = WallClock::now();
    const WindowID menu = world.openWindow(owner, "Menu", makeRect(300, 40, 200, 300), {.level = windowLevels::popUpMenu});
    shown->shownInterfaceWindow = WindowInfo::fromWindowID(bridging, menu);

    rehide(false);

    // The full list is compared, so a move tried before or after arming the timer would fail here
    // through its log lines.
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre(started(false), menuOpenLine(), "DEBUG Running rehide timer for interval: 1.0"));
    EXPECT_EQ(other->closedSince, std::nullopt);
    EXPECT_FALSE(isBack());
}

// The context never gets an interface window, so the pass cannot tell whether a menu is still
// open. Counted from the first pass, those at 0, 3, 6 and 9 s wait, and the one at 12 s puts the
// item back regardless.
TEST_F(RehideTest, AnUnidentifiedInterfaceDelaysTheRehideFourTimesByThreeSeconds) {
    showHidden();
    time.advance(2s);  // past the grace interval of the record
    logLines.sinceLastLook();
    const std::vector<std::string> waiting = {
        "DEBUG Interface never identified for 1 temporarily shown item(s); waiting to rehide rather than assuming it "
        "closed",
        "DEBUG Running rehide timer for interval: 3.0"};

    rehide(false);
    auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, ElementsAre(started(false), waiting[0], waiting[1]));
    // Starts at 2 because the direct call above was the first check. Silence after 2990 ms and a
    // pass 10 ms later pin the timer to 3 s from both sides.
    for (int check = 2; check <= 4; ++check) {
        time.advance(2990ms);
        EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << check;
        time.advance(10ms);
        EXPECT_THAT(logLines.sinceLastLook(),
                    ElementsAre("DEBUG Rehide timer fired", started(false), waiting[0], waiting[1]))
            << check;
    }
    EXPECT_FALSE(isBack());
    // The time covers the last 3 s of the timer and up to 30 s for the move it leads to.
    advanceAwaitingItemService(time, loop, reader.itemService(), 3s + 30s, [&] { return isBack(); });
    lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("INFO Interface still unidentified for 1 temporarily shown item(s) after 4 checks; "
                                "rehiding anyway"));
    // isBack() can turn true as soon as the item stands in its place, while the pass still has its
    // records to clear, so it gets more time before they are checked.
    advanceAwaitingItemService(time, loop, reader.itemService(), 5s);
    expectBackWithoutPendingEntries();
}

TEST_F(RehideTest, RecentInputWaitsASecond) {
    const RehideContext context = showHidden();
    // Four checks are the whole allowance for an unidentified interface. With it used up, the pass
    // goes on to the condition under test instead of waiting for 3 s.
    context->undetectedInterfaceChecks = 4;
    time.advance(3s);  // past the record's grace interval
    // Comes after the advance, so that the input is fresh when the pass begins.
    world.moveMouse({700, 500});

    rehide(false);

    const auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG Found recent user input, so waiting to rehide"));
    EXPECT_THAT(lines, Contains("DEBUG Running rehide timer for interval: 1.0"));
    EXPECT_FALSE(isBack());
}

// With an interval of 5 s the wait is the smaller of what is left and 1 s. Just closed leaves 5 s,
// so it waits 1.0; closed 4.5 s ago leaves 0.5; closed 5 s ago leaves nothing and the item goes
// back.
TEST_F(RehideTest, TheGraceIntervalWaitsWhatIsLeftOfItAtMostASecond) {
    managers->settings().general().tempShowInterval.set(5.0);
    const RehideContext context = showHidden();
    context->undetectedInterfaceChecks = 4;
    time.advance(3s);  // past the record's grace interval

    rehide(false);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Running rehide timer for interval: 1.0")) << "stamped now";
    ASSERT_TRUE(context->closedSince.has_value());

    context->closedSince = WallClock::now() - 4500ms;
    // The timer armed by the pass before is dropped, so that it cannot start a pass of its own
    // while the next one is awaited.
    manager.temporaryShows().cancelRehideTimer();
    rehide(false);
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Running rehide timer for interval: 0.5"));
    EXPECT_FALSE(isBack());

    context->closedSince = WallClock::now() - 5s;
    manager.temporaryShows().cancelRehideTimer();
    rehide(false);
    expectBackWithoutPendingEntries();
}

// The first pass tries three times and brings the counter to 3. Each later pass adds one, so five
// passes lead from 4 to 8, and the next one reaches 9 and gives up.
TEST_F(RehideTest, FailedMovesAreRetriedAtOnceTwiceThenOnceAPassUntilTheItemWaitsForARelaunch) {
    const RehideContext context = showHidden();
    const WindowID window = windowOf(items.at("hidden")).number;
    // Set only after showHidden(), whose own move needs an owner that reacts.
    world.setOwnerBehaviour(owner, sim::OwnerBehaviour::ignoresPress);

    rehide(true);
    auto lines = logLines.sinceLastLook();
    // Both conditions are needed: the second leaves out attempt lines that are not about putting
    // an item back.
    const auto rehideAttempts = std::ranges::count_if(lines, [](const std::string& line) {
        return line.starts_with("ERROR Attempt ") && line.find(" to rehide ") != std::string::npos;
    });
    EXPECT_EQ(rehideAttempts, 3) << "warnings sit at the system log's error level";
    EXPECT_THAT(lines, Contains(StartsWith("ERROR Attempt 3 to rehide " + item("hidden").logDescription() +
                                           " failed with error: EventError.")));
    EXPECT_THAT(lines, Contains("ERROR Some items failed to rehide; keeping in context for retry: [\"" +
                                context->tag.description() + "\"]"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Running rehide timer")))) << "a forced pass arms no timer";
    // Compares pointers: the very same context stays recorded, and so its counter carries over to
    // the next pass.
    EXPECT_EQ(manager.temporaryShows().shownItems(), std::vector{context});
    EXPECT_EQ(context->rehideAttempts, 3);
    EXPECT_FALSE(manager.profileApplyState().isBulkApplyInProgress().get());
    EXPECT_TRUE(world.isCursorVisible());

    for (std::int64_t attempts = 4; attempts <= 8; ++attempts) {
        rehide(true);
        EXPECT_EQ(context->rehideAttempts, attempts);
        EXPECT_EQ(manager.temporaryShows().shownItems().size(), 1u) << attempts;
    }
    logLines.sinceLastLook();
    rehide(true);
    lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("ERROR Giving up rehide for " + item("hidden").logDescription() +
                                " after 9 total attempts; marked waitForRelaunch; relocatePendingItems will retry "
                                "only after app relaunch (new windowID)"));
    EXPECT_THAT(manager.temporaryShows().shownItems(), IsEmpty());
    // Giving up forgets the item in memory but keeps a stored entry with the window number it had.
    // A different number later is the sign of a relaunch.
    EXPECT_THAT(manager.layoutStore().pendingRelocations().get().at(identifier("hidden")),
                StartsWith("waitForRelaunch:" + std::to_string(window) + ":hidden:"));
    // An item given up no longer counts as failed, so this pass ends with the line for success.
    EXPECT_THAT(lines, Contains("DEBUG All items were successfully rehidden"));
}

TEST_F(RehideTest, APassThatKeepsFailedItemsWithoutForceChecksAgainInThreeSeconds) {
    const RehideContext context = showHidden();
    // Without this the pass would wait for the unidentified interface, which also takes 3.0 s, and
    // the timer line alone could not tell the two apart. The counter of 3 at the end shows that
    // the moves were really tried.
    context->undetectedInterfaceChecks = 4;
    time.advance(3s);  // past the record's grace interval
    world.setOwnerBehaviour(owner, sim::OwnerBehaviour::ignoresPress);

    rehide(false);

    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG Running rehide timer for interval: 3.0"));
    EXPECT_EQ(context->rehideAttempts, 3);
}

// Neither item can be found on the bar, and only the state of the process separates them. The one
// whose process has quit is dropped in the first pass; the other counts 1 there, 9 after the ninth
// pass, and is dropped in the tenth.
TEST_F(RehideTest, AnItemNotFoundIsDroppedWhenItsProcessIsGoneElseGivenUpAfterTenPasses) {
    const sim::Pid quitter = launch("com.example.quitter");
    const RehideContext ofQuitter = record(appItem("com.example.quitter", "gone", quitter));
    world.quit(quitter);
    const RehideContext missing = record(appItem("com.example.app", "missing", owner));
    logLines.sinceLastLook();

    rehide(true);
    auto lines = logLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG Dropping temporarily shown item " + ofQuitter->tag.description() +
                                " after its source process (" + std::to_string(quitter) + ") terminated"));
    EXPECT_THAT(lines, Contains("DEBUG Missing temporarily shown item " + missing->tag.description() +
                                " on active space (not-found attempt 1); will retry"));
    EXPECT_EQ(manager.temporaryShows().shownItems(), std::vector{missing});

    for (int pass = 2; pass <= 9; ++pass) rehide(true);
    EXPECT_EQ(missing->notFoundAttempts, 9);
    logLines.sinceLastLook();
    rehide(true);
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains("ERROR Giving up in-memory retry for " + missing->tag.description() +
                         " after 10 not-found attempts; pendingRelocations will handle recovery"));
    EXPECT_THAT(manager.temporaryShows().shownItems(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
