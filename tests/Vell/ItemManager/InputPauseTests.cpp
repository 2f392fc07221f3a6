/*
 * Checks how the move engine waits for the user's input to rest, and how it spaces its moves, on a
 * simulated Mac with a simulated clock. A test shapes the input (keys or buttons held, mouse
 * moved), starts a wait as a task and advances the clock by hand to the moment where it should
 * end. Waits poll every 50 ms, so they end on a poll rather than exactly at a threshold. Reading
 * the log uses up its lines, so stale ones are dropped before a step whose output matters.
 */
#include "Platform/Concurrency/CancellationError.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Result = MoveEngine::InputPauseWaitResult;

// The person's hands on the simulated Mac, quiet since the world began until a test moves them.
class InputPauseTest : public MenuBarItemManagerTest {
protected:
    // An empty `requiredPause` makes the wait use the stored threshold, an empty `timeout` leaves
    // it without a deadline, and with a null `shouldProceed` it is never superseded.
    TaskHandle<Result> startWait(std::optional<Duration> requiredPause, std::optional<Duration> timeout,
                                 std::function<bool()> shouldProceed = nullptr) {
        return startTask(loop, manager->moves().waitForUserInputPause(requiredPause, timeout, std::move(shouldProceed)));
    }
    void moveMouse() {
        world.moveMouse({500, 500});
        time.runUntilIdle();
    }
    std::vector<std::string> gateLines() {
        std::vector<std::string> lines;
        for (auto& line : logLines.sinceLastLook()) {
            if (line.find("Bulk apply idle gate") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
};

// The comparison is strict: 100 ms after a movement is not idle at a 100 ms threshold, 101 ms is.
// A held modifier or button blocks idleness however long ago it went down, hence the 10 s in those
// rows.
TEST_F(InputPauseTest, InputIsIdleOnlyWithNothingHeldAndNoMovementOrScrollingWithinTheThreshold) {
    struct Case {
        std::string name;
        std::function<void(sim::World&)> act;
        Duration quiet;
        bool idle;
    };
    const std::vector<Case> cases = {
        {"quiet", [](sim::World&) {}, 101ms, true},
        {"moved exactly at the threshold", [](sim::World& w) { w.moveMouse({3, 3}); }, 100ms, false},
        {"moved just before it", [](sim::World& w) { w.moveMouse({3, 3}); }, 101ms, true},
        {"scrolled exactly at the threshold", [](sim::World& w) { w.scroll(0, 2); }, 100ms, false},
        {"scrolled just before it", [](sim::World& w) { w.scroll(0, 2); }, 101ms, true},
        {"Shift held", [](sim::World& w) { w.hold(EventFlags::shift); }, 10s, false},
        {"Command held", [](sim::World& w) { w.hold(EventFlags::command); }, 10s, false},
        {"left button down", [](sim::World& w) { w.holdButton(0); }, 10s, false},
        {"button 31 down", [](sim::World& w) { w.holdButton(31); }, 10s, false},
        {"a key typed", [](sim::World& w) { w.typeKey(49, {}); }, 101ms, true},
    };
    for (const Case& c : cases) {
        // Held keys and buttons outlast a case; without this release the typed-key row would find
        // them still down.
        world.releaseEverything();
        c.act(world);
        time.advance(c.quiet);
        EXPECT_EQ(MoveEngine::isUserInputIdle(platform.events(), 100ms), c.idle) << c.name;
    }
}

// At threshold 0 the poll at 0 ms sees no more than 0 ms of quiet, so the wait ends at 50 ms; -5
// taken as it stands would pass at once. With 120 the polls at 50 and 100 fail and 150 passes.
// "20" and 12.5 fall back to 50, so 50 fails and 100 passes, whereas their own values would have
// ended the wait at 50.
TEST_F(InputPauseTest, TheStoredThresholdCountsBelowOneAsZeroAndAnythingButAnIntegerAsFifty) {
    struct Case {
        std::optional<PlistValue> stored;
        Duration pausedAt;
    };
    // Polls run every 50 ms; the mouse moved at the start.
    for (const Case& c : {Case{PlistValue(-5), 50ms}, Case{PlistValue(0), 50ms}, Case{PlistValue(120), 150ms},
                          Case{PlistValue("20"), 100ms}, Case{PlistValue(12.5), 100ms}, Case{std::nullopt, 100ms}}) {
        c.stored ? defaults.set("inputPauseThresholdMs", *c.stored) : defaults.remove("inputPauseThresholdMs");
        moveMouse();
        auto wait = startWait(std::nullopt, std::nullopt);
        time.advance(c.pausedAt - 1ms);
        EXPECT_FALSE(wait.isFinished()) << c.pausedAt.count();
        time.advance(1ms);
        ASSERT_TRUE(wait.isFinished()) << c.pausedAt.count();
        EXPECT_EQ(wait.result(), Result::paused);
    }
}

// The first two waits both find idle input and a deadline already reached, so only the order of
// the checks decides: predicate, then idleness, then deadline.
TEST_F(InputPauseTest, SupersededBeatsPausedAndPausedBeatsTimedOut) {
    time.advance(1s);
    auto superseded = startWait(10ms, 0ms, [] { return false; });
    auto paused = startWait(10ms, 0ms, [] { return true; });
    time.runUntilIdle();
    EXPECT_EQ(superseded.result(), Result::superseded);
    EXPECT_EQ(paused.result(), Result::paused);

    world.hold(EventFlags::shift);
    auto timedOutAtOnce = startWait(10ms, 0ms);
    // With polls at 0, 50, 100 and 150 ms, a 120 ms timeout is noticed at 150.
    auto timedOutLater = startWait(10ms, 120ms);
    time.runUntilIdle();
    EXPECT_EQ(timedOutAtOnce.result(), Result::timedOut);
    time.advance(100ms);
    EXPECT_FALSE(timedOutLater.isFinished()) << "a held Shift key keeps every test failing";
    time.advance(50ms);
    ASSERT_TRUE(timedOutLater.isFinished());
    EXPECT_EQ(timedOutLater.result(), Result::timedOut);
}

TEST_F(InputPauseTest, WithoutATimeOutTheWaitGoesOnUntilThePredicateSaysNo) {
    world.holdButton(0);
    bool wanted = true;
    auto wait = startWait(10ms, std::nullopt, [&] { return wanted; });
    time.advance(10s);
    EXPECT_FALSE(wait.isFinished());
    // The predicate is asked again at each poll, so the change takes effect within 50 ms.
    wanted = false;
    time.advance(50ms);
    ASSERT_TRUE(wait.isFinished());
    EXPECT_EQ(wait.result(), Result::superseded);
}

// At 20 ms the wait is in its first 50 ms sleep, and the held Option key keeps it from ending by
// itself. The caller gets an EventError, while the text of the CancellationError goes into the
// debug line.
TEST_F(InputPauseTest, CancellingTheCallerWhileThePollSleepsEndsInCannotComplete) {
    world.hold(EventFlags::option);
    auto wait = startWait(10ms, std::nullopt);
    time.advance(20ms);
    logLines.sinceLastLook();
    wait.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(wait.isFinished());
    try {
        wait.result();
        ADD_FAILURE() << "the wait went on";
    } catch (const EventError& error) {
        EXPECT_EQ(error.kind(), EventError::Kind::cannotComplete);
    }
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG waitForUserInputPause: wait interrupted: " + std::string(CancellationError().what())));
}

// After 10 ms, 15 of the 25 ms remain; after 40 ms the answer stays at zero instead of falling to
// -15.
TEST_F(InputPauseTest, MovesKeepTwentyFiveMillisecondsApart) {
    EXPECT_EQ(run(manager->moves().timeUntilNextMoveAllowed()), Duration::zero()) << "no move yet";
    const auto moved = ContinuousClock::now();
    manager->moves().setLastMoveForTesting(moved);
    for (const auto& [after, wait] : std::vector<std::pair<Duration, Duration>>{{10ms, 15ms}, {25ms, 0ms}, {40ms, 0ms}}) {
        // Aims at an offset from `moved`, so the rows do not add up: the steps are 10, 15 and 15
        // ms.
        time.advance(moved + after - ContinuousClock::now());
        EXPECT_EQ(run(manager->moves().timeUntilNextMoveAllowed()), wait) << after.count();
    }
}

// Both sleeps start together and one is cancelled at 20 ms. True means cut short, so the caller
// learns of the cancellation from the result, not from an exception.
TEST_F(InputPauseTest, ASleepSaysWhetherCancellationCutItShort) {
    auto full = startTask(loop, MoveEngine::sleepReportingCancellation(50ms));
    auto cut = startTask(loop, MoveEngine::sleepReportingCancellation(50ms));
    time.advance(20ms);
    cut.cancel();
    time.advance(30ms);
    EXPECT_FALSE(full.result());
    EXPECT_TRUE(cut.result());
}

// True lets the bulk apply go on, false defers it. A threshold of 0 switches the gate off, so it
// passes even with Shift held. Shift released at 120 ms is noticed by the poll at 150, hence
// "waited 150 ms". In the last row the string "0" does not switch the gate off and `true` is not
// read as a cap of 1; the default cap of 2000 ms applies.
TEST_F(InputPauseTest, TheIdleGateWaitsForALullUpToItsCap) {
    struct Case {
        std::string name;
        std::optional<PlistValue> threshold;
        std::optional<PlistValue> cap;
        Duration busyFor;  // Shift held this long; 10 s: throughout
        bool allowed;
        Duration endsAt;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"quiet input passes at once", std::nullopt, std::nullopt, 0ms, true, 0ms, {}},
        {"the gate off", 0, std::nullopt, 10s, true, 0ms, {}},
        {"a negative cap defers on the first pass", std::nullopt, -1, 10s, false, 0ms,
         {"DEBUG Bulk apply idle gate: deadline reached after 0 ms without a lull; deferring"}},
        {"a lull after 120 ms", std::nullopt, std::nullopt, 120ms, true, 150ms,
         {"DEBUG Bulk apply idle gate: waited 150 ms for input to settle"}},
        {"no lull within the cap", 300, 100, 10s, false, 100ms,
         {"DEBUG Bulk apply idle gate: deadline reached after 100 ms without a lull; deferring"}},
        {"settings of another type count as absent", "0", true, 10s, false, 2000ms,
         {"DEBUG Bulk apply idle gate: deadline reached after 2000 ms without a lull; deferring"}},
    };
    for (const Case& c : cases) {
        c.threshold ? defaults.set("bulkApplyIdleThresholdMs", *c.threshold) : defaults.remove("bulkApplyIdleThresholdMs");
        c.cap ? defaults.set("bulkApplyIdleWaitCapMs", *c.cap) : defaults.remove("bulkApplyIdleWaitCapMs");
        time.advance(1s);
        if (c.busyFor > 0ms) world.hold(EventFlags::shift);
        logLines.sinceLastLook();
        auto gate = startTask(loop, manager->moves().waitForBulkApplyIdleGate());
        time.runUntilIdle();
        const bool letsGo = c.busyFor > 0ms && c.busyFor < 10s;
        if (letsGo) {
            time.advance(c.busyFor);
            world.releaseEverything();
        }
        if (c.endsAt > 0ms) {
            // Subtracts the busy time already spent: for the 120 ms row 150 - 120 - 1 = 29 ms,
            // then the last millisecond reaches the poll.
            time.advance(c.endsAt - (letsGo ? c.busyFor : 0ms) - 1ms);
            EXPECT_FALSE(gate.isFinished()) << c.name;
            time.advance(1ms);
        }
        ASSERT_TRUE(gate.isFinished()) << c.name;
        EXPECT_EQ(gate.result(), c.allowed) << c.name;
        EXPECT_EQ(gateLines(), c.lines) << c.name;
        world.releaseEverything();
    }
}

// Control keeps the input busy, yet no deferral line appears: a cancelled gate answers false
// without reporting a deadline.
TEST_F(InputPauseTest, AGateEnteredCancelledDefersWithoutALine) {
    world.hold(EventFlags::control);
    auto gate = startTask(loop, manager->moves().waitForBulkApplyIdleGate());
    gate.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(gate.isFinished());
    EXPECT_FALSE(gate.result());
    EXPECT_THAT(gateLines(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
