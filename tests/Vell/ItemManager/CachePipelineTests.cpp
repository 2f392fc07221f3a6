#include "Vell/ItemManager/Cache/CacheAttempt.h"
#include "Vell/ItemManager/Cache/CachePassState.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The moves' stamps as a test makes them.
class StampedMoves : public MoveTimestamps {
public:
    // Hands out the live property, so a stamp set by a test is visible to the pipeline at its next
    // look.
    const ObservedProperty<std::optional<ContinuousInstant>>& lastMoveOperationTimestamp() const override {
        return lastMove;
    }
    const ObservedProperty<std::optional<ContinuousInstant>>& lastUserMoveOperationTimestamp() const override {
        return lastUserMove;
    }

    ObservedProperty<std::optional<ContinuousInstant>> lastMove{std::nullopt};
    ObservedProperty<std::optional<ContinuousInstant>> lastUserMove{std::nullopt};
};

// A pipeline over a waited pass that ends as a pass that took the gate would, or never gets the gate.
class CachePipelineTest : public VirtualTimeFixture {
protected:
    // With passEndsItsWait off it returns right after noting the token, as a pass refused at the
    // gate would, and leaves the wait to the watchdog. Otherwise it notes the cycle count before
    // raising it, so that its end can see a publication.
    Task<void> waitedPass(std::int64_t token) {
        passTokens.push_back(token);
        if (!passEndsItsWait) co_return;
        CachePassState pass;
        pass.waiterToken = token;
        pass.cyclesAtStart = pipeline.completedCacheCycles().get();
        pipeline.countCompletedCycle();
        pipeline.endPass(pass);
    }

    // Suspends until the pipeline resumes the continuation, and counts only after that, so the
    // counter shows when the wait really ended.
    Task<void> waitForPass() {
        co_await withContinuation<void>(
            [this](Continuation<void> continuation) { pipeline.startBackgroundCacheWait(std::move(continuation)); });
        ++resumed;
    }

    CategoryLogLines logLines{"CachePipelineTest"};
    StampedMoves moves;
    bool passEndsItsWait = true;
    std::vector<std::int64_t> passTokens;
    int resumed = 0;
    // Declared last because it refers to the stamps and, through the captured pointer, to the
    // other members: they are built before it and destroyed after it.
    CachePipeline pipeline{{.log = DiagLog("CachePipelineTest"),
                            .moveTimestamps = moves,
                            .runWaitedPass = [this](std::int64_t token) { return waitedPass(token); }}};
};

// The pass and the watchdog can both end a wait, but only one of them may. The waiter count must
// return to 0 either way, and a wait ended by its pass must leave no watchdog message.
TEST_F(CachePipelineTest, ABackgroundWaitIsResumedOnceByItsPassOrElseByTheWatchdogAfterSixSeconds) {
    struct Case {
        std::string name;
        bool passEndsItsWait;
    };
    const std::vector<Case> cases = {{"the pass ends the wait", true}, {"no pass got the gate", false}};
    for (const Case& c : cases) {
        passEndsItsWait = c.passEndsItsWait;
        resumed = 0;
        auto waiting = startTask(loop, waitForPass());
        time.runUntilIdle();
        EXPECT_EQ(resumed, c.passEndsItsWait ? 1 : 0) << c.name;
        // The steps bracket the limit: after 5.9 s the abandoned wait is still pending, and at 6.1
        // s the watchdog has resumed it.
        time.advance(std::chrono::milliseconds(5900));
        EXPECT_EQ(resumed, c.passEndsItsWait ? 1 : 0) << c.name;
        time.advance(std::chrono::milliseconds(200));
        EXPECT_EQ(resumed, 1) << c.name;
        // Seven more seconds exceed a further full watchdog period, so a second resumption would
        // show in the counter.
        time.advance(std::chrono::seconds(7));
        EXPECT_TRUE(waiting.isFinished()) << c.name;
        EXPECT_EQ(resumed, 1) << c.name << ": exactly once";
        EXPECT_EQ(pipeline.backgroundCacheWaiterCount(), 0u) << c.name;
        const auto lines = logLines.sinceLastLook();
        if (c.passEndsItsWait) {
            EXPECT_THAT(lines, IsEmpty()) << c.name;
        } else {
            EXPECT_THAT(lines, Contains(HasSubstr("resetLayout: background cache wait timed out after 6.0 seconds; "
                                                  "resuming via watchdog")))
                << c.name;
        }
        EXPECT_FALSE(pipeline.isGateHeld()) << c.name;
    }
    // Both cases use the same pipeline, so the tokens run on from 1 to 2 instead of starting
    // again.
    EXPECT_THAT(passTokens, ElementsAre(1, 2)) << "each wait has a token of its own";
}

// An attempt is complete only if the cycle count rose and the last move is still the baseline. A
// publication followed by a move therefore fails, and so does a pass without a publication.
TEST_F(CachePipelineTest, TheEndOfAPassTellsItsAttemptWhetherItPublishedWithNoMoveSinceItsBaseline) {
    struct Case {
        std::string name;
        bool publishes;
        bool moves;
        bool completed;
    };
    const std::vector<Case> cases = {{"published, nothing moved", true, false, true},
                                     {"published, an item moved", true, true, false},
                                     {"nothing published", false, false, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(run(pipeline.enterGate())) << c.name;
        ASSERT_TRUE(pipeline.isGateHeld()) << c.name;
        CachePassState pass;
        pass.attempt = std::make_shared<CacheAttempt>();
        pass.cyclesAtStart = pipeline.completedCacheCycles().get();
        // The baseline is whatever stamp stands at the start, even none. The third case starts
        // with the stamp left by the second, and that counts as no move because it does not change
        // during the pass.
        pass.baseline = moves.lastMove.get();
        if (c.publishes) pipeline.countCompletedCycle();
        if (c.moves) moves.lastMove.set(ContinuousClock::now());
        EXPECT_EQ(pipeline.isSnapshotCurrent("at the end", pass.baseline), !c.moves) << c.name;

        pipeline.endPass(pass);
        time.runUntilIdle();

        EXPECT_EQ(pass.attempt->didCompleteCycle, c.completed) << c.name;
        EXPECT_FALSE(pipeline.isGateHeld()) << c.name << ": the gate is given back";
        const auto lines = logLines.sinceLastLook();
        if (c.moves) {
            // The doubled word is expected: the message supplies one "at" and the label "at the
            // end" brings its own.
            EXPECT_THAT(lines, Contains("DEBUG cacheItemsRegardless: discarding stale snapshot at at the end because an "
                                        "item moved during this pass"))
                << c.name;
        } else {
            EXPECT_THAT(lines, Not(Contains(HasSubstr("stale snapshot")))) << c.name;
        }
        time.advance(std::chrono::seconds(1));
    }
}

}  // namespace
}  // namespace vell::test
