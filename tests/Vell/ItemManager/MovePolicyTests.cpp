/*
 * Pins down when a move is tried again, when it is given up, and which error the caller then sees.
 * Outcomes run through the attempt classifier with a state that builds up from one attempt to the
 * next; further tables turn exceptions into failure kinds, and reasons for giving up into errors.
 * The remaining tests cover how long a refusal is remembered and how a transaction's time is
 * shared out. They run on virtual time or on a clock the test sets by hand, so nothing depends on
 * real delays.
 */
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using Outcome = MoveAttemptOutcome;
using Verdict = MoveAttemptVerdict;
using Reason = MoveAbandonReason;
using Failure = MoveAttemptFailure;

// Classifies `outcomes` one after the other, from a target first seen at x = 100, and answers every verdict.
std::vector<Verdict> classifyAll(const std::vector<Outcome>& outcomes, const MoveAttemptContext& context) {
    // One state serves the whole sequence, because refusals and target positions count across
    // attempts. The seeded 100 is what the first outcome's target position is compared with.
    MoveAttemptState state;
    state.targetPositions = {100};
    std::vector<Verdict> verdicts;
    for (const Outcome& outcome : outcomes) verdicts.push_back(classifyMoveAttempt(outcome, state, context));
    return verdicts;
}

// The width of 1512 is the yardstick for a target that has jumped too far.
MoveAttemptContext contextWith(std::int64_t maxAttempts) {
    MoveAttemptContext context;
    context.maxAttempts = maxAttempts;
    context.displayWidth = 1512;
    return context;
}

// The target stays at 100, so neither the jump rule nor the retreat rule can decide a steady miss.
// The flag is what separates it from a refusal.
Outcome steadyMiss() { return Outcome::notLanded(false, 100); }
Outcome refusal(double targetMinX = 100) { return Outcome::notLanded(true, targetMinX); }

TEST(MovePolicyTest, AttemptsAreJudgedByTheDecisionTableInItsOrder) {
    struct Case {
        std::string name;
        std::vector<Outcome> outcomes;
        MoveAttemptContext context;
        std::vector<Verdict> verdicts;
    };
    // This mark makes the first silence final, although four attempts are left.
    auto unresponsive = contextWith(5);
    unresponsive.isMarkedUnresponsive = true;
    // For such a slot the second silence ends the move at attempt two of five, with a reason of
    // its own.
    auto slot = contextWith(5);
    slot.isUnaddressableControlCenterSlot = true;
    // A target going from 100 to 1700 moves 1600, more than the width of 1512, and ends the move;
    // going to 1600 moves 1500 and is retried. The second refusal in a row wins over a far target,
    // but a first one does not. Three steps the same way, 104, 108, 112, count as retreating,
    // while a repeated 104 starts the run afresh. On the last attempt a miss reports the spent
    // budget, whereas a failure keeps its own reason.
    const std::vector<Case> cases = {
        {"landed", {Outcome::landed()}, contextWith(1), {Verdict::landed()}},
        {"one attempt missed", {steadyMiss()}, contextWith(1), {Verdict::abandon(Reason::budgetExhausted)}},
        {"no attempt counts one", {steadyMiss()}, contextWith(0), {Verdict::abandon(Reason::budgetExhausted)}},
        {"one attempt failed", {Outcome::failed(Failure::other)}, contextWith(1), {Verdict::abandon(Reason::other)}},
        {"misses retried", {steadyMiss(), steadyMiss()}, contextWith(3), {Verdict::retry(), Verdict::retry()}},
        {"refused twice", {refusal(), refusal()}, contextWith(5),
         {Verdict::retry(), Verdict::abandon(Reason::refusedByMacOS)}},
        {"refusals apart", {refusal(), steadyMiss(), refusal()}, contextWith(5),
         {Verdict::retry(), Verdict::retry(), Verdict::retry()}},
        {"second refusal before the target", {refusal(), refusal(1700)}, contextWith(5),
         {Verdict::retry(), Verdict::abandon(Reason::refusedByMacOS)}},
        {"first refusal with a far target", {refusal(1700)}, contextWith(5), {Verdict::abandon(Reason::targetMoved)}},
        {"target beyond a display width", {Outcome::notLanded(false, 1700)}, contextWith(5),
         {Verdict::abandon(Reason::targetMoved)}},
        {"target jumping less", {Outcome::notLanded(false, 1600)}, contextWith(5), {Verdict::retry()}},
        {"target retreating", {Outcome::notLanded(false, 104), Outcome::notLanded(false, 108), Outcome::notLanded(false, 112)},
         contextWith(5), {Verdict::retry(), Verdict::retry(), Verdict::abandon(Reason::targetRetreating)}},
        {"a still step breaks the run",
         {Outcome::notLanded(false, 104), Outcome::notLanded(false, 104), Outcome::notLanded(false, 108)},
         contextWith(5), {Verdict::retry(), Verdict::retry(), Verdict::retry()}},
        {"unseen target", {Outcome::notLanded(false, std::nullopt)}, contextWith(2), {Verdict::retry()}},
        {"silent owner", {Outcome::failed(Failure::ownerSilent), Outcome::failed(Failure::ownerSilent)}, contextWith(2),
         {Verdict::retry(), Verdict::abandon(Reason::ownerSilent)}},
        {"silent unresponsive owner", {Outcome::failed(Failure::ownerSilent)}, unresponsive,
         {Verdict::abandon(Reason::ownerAlwaysSilent)}},
        {"silent host", {Outcome::failed(Failure::ownerSilent), Outcome::failed(Failure::ownerSilent)}, slot,
         {Verdict::retry(), Verdict::abandon(Reason::noOwnerAndHostSilent)}},
        {"item gone", {Outcome::failed(Failure::itemGone)}, contextWith(5), {Verdict::abandon(Reason::itemGone)}},
        {"superseded", {Outcome::failed(Failure::superseded)}, contextWith(5), {Verdict::abandon(Reason::superseded)}},
        {"deadline", {Outcome::failed(Failure::overranDeadline)}, contextWith(5),
         {Verdict::abandon(Reason::overranDeadline)}},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyAll(c.outcomes, c.context), c.verdicts) << c.name;
}

TEST(MovePolicyTest, AFailedAttemptLeavesTheObservationsAsTheyAre) {
    MoveAttemptState state;
    state.targetPositions = {100};
    const auto context = contextWith(5);
    // The verdicts are dropped here, as only the state matters. The refusal records position 104
    // and one refusal; the failure after it raises the attempt count to 2 and neither resets the
    // refusals nor adds a position.
    classifyMoveAttempt(refusal(104), state, context);
    classifyMoveAttempt(Outcome::failed(Failure::other), state, context);
    EXPECT_EQ(state.attempts, 2);
    EXPECT_EQ(state.consecutiveRefusals, 1);
    EXPECT_TRUE(state.hasObservedOutcome);
    EXPECT_EQ(state.targetPositions, (std::vector<double>{100, 104}));
}

TEST(MovePolicyTest, ErrorsMapToFailureKinds) {
    const MenuBarItem item = itemOfWindow(7);
    struct Case {
        std::exception_ptr error;
        Failure failure;
    };
    using Kind = EventError::Kind;
    // Both timeouts count as a silent owner, and the budget's own exception counts the same as the
    // timed-out error. Event errors with no failure kind of their own, and exceptions of other
    // types, end up as `other`.
    const std::vector<Case> cases = {
        {std::make_exception_ptr(EventError(Kind::eventOperationTimeout, item)), Failure::ownerSilent},
        {std::make_exception_ptr(EventError(Kind::itemResponseTimeout, item)), Failure::ownerSilent},
        {std::make_exception_ptr(EventError(Kind::ownerUnresponsive, item)), Failure::ownerUnresponsive},
        {std::make_exception_ptr(EventError(Kind::missingItemBounds, item)), Failure::itemGone},
        {std::make_exception_ptr(EventError(Kind::missingDestinationBounds, item)), Failure::destinationGone},
        {std::make_exception_ptr(EventError(Kind::staleDestination, item)), Failure::staleDestination},
        {std::make_exception_ptr(EventError(Kind::moveSuperseded, item)), Failure::superseded},
        {std::make_exception_ptr(EventError(Kind::moveTimedOut, item)), Failure::overranDeadline},
        {std::make_exception_ptr(MoveDeadlineExceeded()), Failure::overranDeadline},
        {std::make_exception_ptr(EventError(Kind::unsafeMovePath, item)), Failure::unsafePath},
        {std::make_exception_ptr(EventError(Kind::dropReverted, item)), Failure::other},
        {std::make_exception_ptr(EventError(Kind::cannotComplete)), Failure::other},
        {std::make_exception_ptr(std::runtime_error("elsewhere")), Failure::other},
    };
    for (const auto& c : cases) EXPECT_EQ(moveAttemptFailure(c.error), c.failure) << errorDescription(c.error);
}

TEST(MovePolicyTest, AGivenUpMoveThrowsItsReasonsErrorOrTheLastOne) {
    const MenuBarItem item = itemOfWindow(7);
    const MenuBarItem target = itemOfWindow(8);
    const auto timeout = std::make_exception_ptr(EventError(EventError::Kind::itemResponseTimeout, item));
    const auto foreign = std::make_exception_ptr(std::runtime_error("elsewhere"));
    // Builds the suffix that names an item in a description. `cannotComplete` carries no item and
    // so goes without it.
    const auto tag = [](const MenuBarItem& of) { return "(item: " + of.tag.description() + ")"; };
    struct Case {
        Reason reason;
        std::optional<MenuBarItem> destination;
        std::exception_ptr lastError;
        std::string description;
    };
    // A lost destination is reported on the target, or on the moved item when no target is given.
    // A silent owner passes on the last event error if there is one. A spent budget gives
    // `cannotComplete` even when a last error exists, and a foreign exception is replaced by it
    // too.
    const std::vector<Case> cases = {
        {Reason::refusedByMacOS, target, nullptr, "EventError.dropReverted" + tag(item)},
        {Reason::targetMoved, target, nullptr, "EventError.staleDestination" + tag(item)},
        {Reason::targetRetreating, target, nullptr, "EventError.staleDestination" + tag(item)},
        {Reason::destinationGone, target, nullptr, "EventError.missingDestinationBounds" + tag(target)},
        {Reason::destinationGone, std::nullopt, nullptr, "EventError.missingDestinationBounds" + tag(item)},
        {Reason::overranDeadline, target, nullptr, "EventError.moveTimedOut" + tag(item)},
        {Reason::budgetExhausted, target, timeout, "EventError.cannotComplete"},
        {Reason::ownerSilent, target, timeout, "EventError.itemResponseTimeout" + tag(item)},
        {Reason::ownerSilent, target, nullptr, "EventError.cannotComplete"},
        {Reason::other, target, foreign, "EventError.cannotComplete"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eventError(c.reason, item, c.destination, c.lastError).description(), c.description)
            << moveAbandonReasonText(c.reason);
    }
}

TEST(MovePolicyTest, EveryReasonHasItsText) {
    // The texts stand in the order of the enum's values, since the loop casts each index to a
    // reason. A reason added in the middle shifts all that follow, and one added at the end is
    // checked only once its text is listed here.
    const std::vector<std::string_view> texts = {
        "refused by macOS", "target moved", "target retreating", "owner unresponsive", "owner always silent",
        "owner silent", "no owner to address and host silent", "item gone", "destination gone", "stale destination",
        "superseded", "overran deadline", "unsafe path", "budget exhausted", "other"};
    for (std::size_t raw = 0; raw < texts.size(); ++raw) {
        EXPECT_EQ(moveAbandonReasonText(static_cast<Reason>(raw)), texts[raw]);
    }
}

using RefusalMemoryTest = MenuBarItemManagerTest;

TEST_F(RefusalMemoryTest, ARefusalIsRememberedForTenMinutesOrUntilTheItemMoves) {
    const MenuBarItem item = itemOfWindow(7);
    manager->moves().recordMacOSRefusal(item);
    // Copied, so that it outlives the clearing below. The key is the tag's identifier, not the
    // window.
    const auto entry = *manager->moves().macOSRefusals().begin();
    EXPECT_EQ(entry.first, item.tag.tagIdentifier());
    // The end of the cooldown is exclusive: 599 s is still within it, 600 s no longer.
    EXPECT_TRUE(isWithinMacOSRefusalCooldown(entry, entry.second + 599s));
    EXPECT_FALSE(isWithinMacOSRefusalCooldown(entry, entry.second + 600s));
    manager->moves().clearMacOSRefusal(item);
    EXPECT_TRUE(manager->moves().macOSRefusals().empty());
}

// A budget whose elapsed time and sleeps the test keeps: sleeping moves the elapsed time on.
class MoveBudgetTest : public MenuBarItemManagerTest {
protected:
    // Both functions read members declared below the budget, so they must not be called while it
    // is being constructed.
    MoveTransactionBudget budget{8s, [this] { return elapsed; }, [this](Duration duration) -> Task<void> {
                                     // Records the length the budget really asked for, after any
                                     // cut, and returns at once without waiting.
                                     slept.push_back(duration);
                                     elapsed += duration;
                                     co_return;
                                 }};
    // Sleeps through the budget; whether the budget ran out.
    bool sleepsOut(Duration duration) {
        try {
            test::finish(loop, budget.sleepWithinBudget(duration));
            return false;
        } catch (const MoveDeadlineExceeded&) {
            return true;
        }
    }

    Duration elapsed{};
    std::vector<Duration> slept;
};

TEST_F(MoveBudgetTest, ASleepIsCutToWhatIsLeft) {
    // With 100 ms left, a sleep of 250 ms is cut to 100 ms and then throws, because it used up the
    // budget.
    elapsed = 8s - 100ms;
    EXPECT_TRUE(sleepsOut(250ms));
    EXPECT_EQ(slept, std::vector<Duration>{100ms});

    // Elapsed time now stands at the full 8 s, so the throw comes before any sleep is asked for.
    slept.clear();
    EXPECT_TRUE(sleepsOut(1ms)) << "nothing left counts as spent";
    EXPECT_TRUE(slept.empty());

    // 1 s plus 6.999 s leaves 1 ms, which is not yet spent. The next 1 ms fits exactly, yet
    // reaching the limit already counts as running out.
    elapsed = 1s;
    EXPECT_FALSE(sleepsOut(7s - 1ms));
    EXPECT_TRUE(sleepsOut(1ms)) << "spent by the sleep itself";
}

TEST_F(MoveBudgetTest, WaitsShareWhatIsLeftUpToTheirCap) {
    // 3 s are left. Shared by two that is 1.5 s, so the cap of 250 ms decides; counts of zero or
    // less act as one and give the whole 3 s. A cap of zero throws even though time remains.
    elapsed = 5s;
    EXPECT_EQ(budget.perAttemptBudget(250ms, 2), 250ms);
    EXPECT_EQ(budget.perAttemptBudget(10s, 0), 3s);
    EXPECT_EQ(budget.perAttemptBudget(10s, -2), 3s);
    EXPECT_THROW(budget.perAttemptBudget(0s, 2), MoveDeadlineExceeded);
    EXPECT_EQ(budget.admissionWaitLimit(), 3s);
    // 300 ms shared by two gives 150 ms, now below the cap.
    elapsed = 8s - 300ms;
    EXPECT_EQ(budget.perAttemptBudget(250ms, 2), 150ms);
    elapsed = 8s;
    EXPECT_THROW(budget.admissionWaitLimit(), MoveDeadlineExceeded);

    // 59 s are left, but waiting for admission is limited to 15 s. The sleep function can stay
    // empty because nothing sleeps on this budget.
    const MoveTransactionBudget long_{60s, [] { return 1s; }, {}};
    EXPECT_EQ(long_.admissionWaitLimit(), 15s);
}

TEST_F(MoveBudgetTest, TheCurrentBudgetIsSeenAcrossAwaitsAndGoneAfterItsScope) {
    std::vector<std::optional<Duration>> seen;
    // Kept in a named variable because a coroutine reaches its captures through the lambda object,
    // which must live until the task has ended.
    auto look = [&]() -> Task<void> {
        seen.push_back(MoveTransactionBudget::current() ? std::optional(MoveTransactionBudget::current()->limit())
                                                        : std::nullopt);
        // Suspends, so that the second look happens after the loop has resumed the task.
        co_await sleep(1ms);
        seen.push_back(MoveTransactionBudget::current()->limit());
    };
    auto outer = [&]() -> Task<void> {
        co_await budget.bindingCurrent(look());
        // Runs in the same task once the bound part is over. A budget still current would show up
        // as 1 s instead of nothing.
        seen.push_back(MoveTransactionBudget::current() ? std::optional(1s) : std::nullopt);
    };
    auto task = startTask(loop, outer());
    time.advance(1ms);
    time.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::optional<Duration>>{8s, 8s, std::nullopt}));
    EXPECT_FALSE(MoveTransactionBudget::current());
}

TEST_F(MoveBudgetTest, TheRaceGivesTheFirstToEnd) {
    auto quick = []() -> Task<int> {
        co_await sleep(10ms);
        co_return 7;
    };
    auto slow = []() -> Task<int> {
        co_await sleep(1s);
        co_return 8;
    };
    // The sleep comes first so that the exception is thrown after a suspension, well within the
    // 100 ms allowed.
    auto failing = []() -> Task<int> {
        co_await sleep(10ms);
        throw std::runtime_error("failed");
    };
    std::vector<std::string> results;
    auto run = [&](Task<int> operation) -> Task<void> {
        try {
            // At 10 ms the quick operation beats the timeout of 100 ms; the slow one, needing 1 s,
            // loses to it. An operation's own exception comes through unchanged.
            results.push_back(std::to_string(co_await raceAgainstTimeout(100ms, std::move(operation))));
        } catch (const TaskTimeoutError& error) {
            results.push_back(error.description());
        } catch (const std::exception& error) {
            results.push_back(error.what());
        }
    };
    // The unary plus turns each captureless lambda into a plain function pointer, giving the list
    // a single element type.
    for (Task<int> (*operation)() : {+quick, +slow, +failing}) {
        auto task = startTask(loop, run(operation()));
        // Goes on to the slow operation's full second, past its timeout. The expected list has one
        // entry per operation, so a loser that finished late must add nothing.
        time.advance(1s);
        time.runUntilIdle();
    }
    EXPECT_EQ(results, (std::vector<std::string>{"7", "Task timed out before completion", "failed"}));
}

}  // namespace
}  // namespace vell::test
