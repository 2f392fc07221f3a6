/*
 * Feeds signals to a circuit breaker that pauses automatic moves, and checks when it trips, for
 * how long, and what it logs. Five moves of one item or nine failed moves within a minute open it;
 * the pause starts at 60 seconds and doubles with trips that follow closely, up to ten minutes.
 * Unfinished bulk applies hold back automatic moves by a separate count that does not open the
 * breaker. Time passes only through the fixture's advance, so the limits can be tested to the
 * millisecond.
 */
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Signal = MoveCircuitBreaker::Signal;

// A breaker on a clock the test moves by hand.
class MoveCircuitBreakerTest : public VirtualTimeFixture {
protected:
    void advance(Duration duration) { now += duration; }
    void recordMoves(const std::string& identifier, int count) {
        for (int move = 0; move < count; ++move) breaker.record(Signal::move(identifier));
    }
    void recordFailures(int count) {
        for (int failure = 0; failure < count; ++failure) breaker.record(Signal::failedMove());
    }
    // Trips the breaker with five moves of one item, now.
    void trip() { recordMoves("com.example.a:Item", 5); }
    // Reads the optional without a check, so the breaker must have tripped first. The result is
    // the time left from now, which equals the full pause only right after a trip.
    Duration pause() const { return *breaker.openUntil() - now; }

    // Declared before the breaker, whose clock reads it through the fixture, so it has its value
    // by the time the breaker is built.
    ContinuousInstant now = ContinuousInstant(std::chrono::hours(1));
    CategoryLogLines logLines{"MenuBarItemManager"};
    MoveCircuitBreaker breaker{DiagLog("MenuBarItemManager"), [this] { return now; }};
};

TEST_F(MoveCircuitBreakerTest, AFreshBreakerDescribesItselfClosed) {
    EXPECT_EQ(breaker.stateDescription(),
              "trips=0 open=false openFor=0.0 seconds window=0 cooldown=60.0 seconds unfinishedBulkApplies=0");
    EXPECT_TRUE(breaker.allowsAutomaticMoves());
}

TEST_F(MoveCircuitBreakerTest, FiveMovesOfOneItemTripItForAMinute) {
    // Eight moves in all, but four for each item: moves are counted per item, so nothing trips
    // until one item has its fifth. The window then holds 4 + 4 + 1 = 9 signals, as the log line
    // says.
    recordMoves("com.example.a:Item", 4);
    recordMoves("com.example.b:Item", 4);
    EXPECT_FALSE(breaker.openUntil());
    EXPECT_TRUE(breaker.record(Signal::move("com.example.a:Item")));

    EXPECT_EQ(pause(), 60s);
    EXPECT_FALSE(breaker.allowsAutomaticMoves());
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("ERROR Move circuit breaker tripped: 5 moves of com.example.a:Item within 60.0 seconds; "
                            "pausing automatic moves for 60.0 seconds (trips=1 open=true openFor=60.0 seconds "
                            "window=9 cooldown=60.0 seconds unfinishedBulkApplies=0)"));
    // The cooldown is the pause the next trip would bring, already doubled from the 60 seconds
    // just used.
    EXPECT_EQ(breaker.cooldown(), 120s);
}

TEST_F(MoveCircuitBreakerTest, NineFailuresTripItAndAMoveReachingBothThresholdsGivesBothReasonsMovesFirst) {
    recordFailures(8);
    EXPECT_FALSE(breaker.openUntil());
    // Four moves stay below their threshold of five, so the ninth failure trips the breaker with
    // failures as its only reason.
    recordMoves("com.example.a:Item", 4);
    recordFailures(1);
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre(::testing::HasSubstr("tripped: 9 failed moves within")));


    // Kept while open, the signals count again once the pause has run out, a minute later.
    recordMoves("com.example.b:Item", 4);
    // At exactly 60 seconds the pause is over and the window still holds signals of that age. The
    // fifth move of the second item therefore finds four earlier moves and all nine failures. A
    // millisecond later they would have dropped out.
    advance(60s);
    breaker.record(Signal::move("com.example.b:Item"));
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre(::testing::HasSubstr("tripped: 5 moves of com.example.b:Item, 9 failed moves within")));
}

TEST_F(MoveCircuitBreakerTest, SignalsWhileOpenAreKeptButTripNothing) {
    trip();
    logLines.sinceLastLook();
    const auto openUntil = breaker.openUntil();
    // The result tells that the breaker is open, not that this signal tripped it: the number of
    // trips stays at 1.
    EXPECT_TRUE(breaker.record(Signal::failedMove()));
    recordMoves("com.example.a:Item", 5);
    // Five moves from the trip, one failure and five more moves make 11. Enough of them would trip
    // a closed breaker, yet the pause is neither restarted nor lengthened.
    EXPECT_EQ(breaker.events().size(), 11u);
    EXPECT_EQ(breaker.openUntil(), openUntil);
    EXPECT_EQ(breaker.trips(), 1);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST_F(MoveCircuitBreakerTest, TheWindowKeepsAnEventExactlyAMinuteOld) {
    recordMoves("com.example.a:Item", 4);
    advance(60s);
    EXPECT_TRUE(breaker.record(Signal::move("com.example.a:Item")));

    // A second breaker starts with an empty window, while the first is now open.
    MoveCircuitBreaker later{DiagLog("MenuBarItemManager"), [this] { return now; }};
    for (int move = 0; move < 4; ++move) later.record(Signal::move("com.example.a:Item"));
    advance(60s + 1ms);
    // At 60.001 seconds the four earlier moves are dropped before counting, so only the new one is
    // left.
    EXPECT_FALSE(later.record(Signal::move("com.example.a:Item")));
    EXPECT_EQ(later.events().size(), 1u);
}

// Each case trips once after the other, `gap` after the previous trip, with the person's move closing the breaker
// first where the gap is shorter than the pause.
TEST_F(MoveCircuitBreakerTest, ThePauseDoublesWhileTripsComeWithinFiveMinutes) {
    struct Step {
        Duration gap;
        Duration pause;
    };
    // Gaps run from trip to trip, not from the end of a pause. A gap of exactly 300 s still
    // doubles, 240 to 480; the next doubling would give 960 and is held at 600. After 301 s the
    // pause starts again at 60.
    const std::vector<Step> steps = {
        {0s, 60s}, {100s, 120s}, {299s, 240s}, {300s, 480s}, {100s, 600s}, {100s, 600s}, {301s, 60s}, {299s, 120s},
    };
    for (const auto& step : steps) {
        advance(step.gap);
        // Without this, a trip 100 s into a pause of 480 s would only add signals, and the pause
        // read below would be the 380 s left.
        if (breaker.openUntil() && now < *breaker.openUntil()) breaker.clearByUserMove();
        trip();
        EXPECT_EQ(pause(), step.pause) << "after " << std::chrono::duration<double>(step.gap).count() << " s";
    }
}

TEST_F(MoveCircuitBreakerTest, APersonsMoveClosesItLoggingOnlyWhenItWasOpen) {
    // Three failures are below the threshold, so the breaker is closed: clearing still empties the
    // window but logs nothing.
    recordFailures(3);
    breaker.clearByUserMove();
    EXPECT_TRUE(breaker.events().empty());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());

    trip();
    logLines.sinceLastLook();
    // Clearing ends the pause and drops the signals, but does not undo the trip, so the next pause
    // is still the longer one.
    breaker.clearByUserMove();
    EXPECT_TRUE(breaker.allowsAutomaticMoves());
    EXPECT_EQ(breaker.cooldown(), 120s) << "the doubling goes on";
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("INFO Move circuit breaker cleared by a user move (trips=1 open=false openFor=0.0 seconds "
                            "window=0 cooldown=120.0 seconds unfinishedBulkApplies=0)"));
}

TEST_F(MoveCircuitBreakerTest, UnfinishedBulkAppliesCloseItToAutomaticWork) {
    // After two unfinished applies in a row automatic moves are refused for 60 seconds: still at
    // 59, no longer at 60.
    breaker.recordBulkApplyOutcome(3);
    breaker.recordBulkApplyOutcome(3);
    EXPECT_FALSE(breaker.allowsAutomaticMoves());
    advance(59s);
    EXPECT_FALSE(breaker.allowsAutomaticMoves());
    advance(1s);
    EXPECT_TRUE(breaker.allowsAutomaticMoves());

    // These four follow the earlier two, which the elapsed minute did not erase, and make six in a
    // row. An hour does not lift that; an outcome of 0 does.
    for (int apply = 0; apply < 4; ++apply) breaker.recordBulkApplyOutcome(1);
    advance(1h);
    EXPECT_FALSE(breaker.allowsAutomaticMoves()) << "six in a row last until a finished one";
    breaker.recordBulkApplyOutcome(0);
    EXPECT_TRUE(breaker.allowsAutomaticMoves());
    EXPECT_FALSE(breaker.openUntil()) << "the bulk-apply conditions never open the breaker";
}

}  // namespace
}  // namespace vell::test
