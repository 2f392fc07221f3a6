/*
 * Checks what a profile apply decides between two of its moves. shouldContinueAutomaticBatch
 * weighs the caller, the time stamp of the last move and the person's input; markBatchMoveFinished
 * notes the stamp of the batch's own move; handleBatchInterruption winds up a batch that was
 * stopped. They share an ApplyRunState: the gate sets inputResumed in it when input was the
 * reason, and the interruption reads that flag to choose between rolling back and leaving the
 * layout. Clock, mouse and modifier keys are simulated.
 */
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The person's hands on the simulated Mac, quiet for a second before each check unless a case moves them.
class ProfileApplyBatchGateTest : public MenuBarItemManagerTest {
protected:
    ProfileApplyBatchGateTest() {
        time.advance(1s);
        time.runUntilIdle();
    }
    // The mouse moves first and the clock advances afterwards, so at the check the motion is `ago`
    // old.
    void moveMouseAgo(Duration ago) {
        world.moveMouse({500, 500});
        time.advance(ago);
        time.runUntilIdle();
    }
};

TEST_F(ProfileApplyBatchGateTest, TheGateWeighsItsOwnMovesTheCallerAndThePersonsInput) {
    const ContinuousInstant ownMove = ContinuousClock::now();
    // Any stamp other than the batch's own means that something else moved an item; a difference
    // of 1 ms is enough.
    const ContinuousInstant otherMove = ownMove + 1ms;
    enum class Hands { idle, mouseJustNow, mouseLongAgo, modifierHeld };
    struct Case {
        std::string name;
        // An outer value with an empty inner one is a different case: a move has finished, but
        // there was no stamp to note.
        std::optional<std::optional<ContinuousInstant>> finishedWithStamp;  // none: no move of the batch yet
        std::optional<ContinuousInstant> lastMove;
        bool callerWantsRun;
        Hands hands;
        Duration idleWindow;
        bool isAutomatic;
        bool continues;
        // Tells the reasons for stopping apart: it is true only where input ended the batch, and
        // stays false when the caller gave up or a foreign move was found.
        bool inputResumed;
    };
    // Before the first move the caller's wish counts; after it only the stamps do, and they must
    // be equal. Two absent stamps are equal, so that batch goes on, while an absent one against
    // ownMove stops it. Input matters only to an automatic run: with a 50 ms window, motion 1 ms
    // ago stops it and motion 51 ms ago does not. A window of 0 turns the mouse check off, yet a
    // held modifier still stops the run.
    const std::vector<Case> cases = {
        {"idle before the first move", std::nullopt, std::nullopt, true, Hands::idle, 50ms, true, true, false},
        {"the caller gave up before the first move", std::nullopt, std::nullopt, false, Hands::idle, 50ms, true,
         false, false},
        {"the caller gave up after a move: the stamp decides", ownMove, ownMove, false, Hands::idle, 50ms, true, true,
         false},
        {"another move since the batch's own", ownMove, otherMove, true, Hands::idle, 50ms, true, false, false},
        {"a move but no stamp on either side", std::optional<ContinuousInstant>{}, std::nullopt, true, Hands::idle,
         50ms, true, true, false},
        {"a stamp only on the manager's side", std::optional<ContinuousInstant>{}, ownMove, true, Hands::idle, 50ms,
         true, false, false},
        {"the mouse moved within the window", std::nullopt, std::nullopt, true, Hands::mouseJustNow, 50ms, true,
         false, true},
        {"the mouse moved within the window of an explicit apply", std::nullopt, std::nullopt, true,
         Hands::mouseJustNow, 50ms, false, true, false},
        {"the mouse moved before the window", std::nullopt, std::nullopt, true, Hands::mouseLongAgo, 50ms, true, true,
         false},
        {"the mouse moved just now with a window of 0", std::nullopt, std::nullopt, true, Hands::mouseJustNow, 0ms,
         true, true, false},
        {"a modifier held with a window of 0", std::nullopt, std::nullopt, true, Hands::modifierHeld, 0ms, true,
         false, true},
        {"a modifier held during an explicit apply", std::nullopt, std::nullopt, true, Hands::modifierHeld, 50ms,
         false, true, false},
    };
    for (const Case& each : cases) {
        // Lets go of a modifier held by the previous case; the second that follows then makes that
        // case's mouse motion older than any window in the table.
        world.releaseEverything();
        time.advance(1s);
        if (each.hands == Hands::mouseJustNow) moveMouseAgo(1ms);
        if (each.hands == Hands::mouseLongAgo) moveMouseAgo(51ms);
        if (each.hands == Hands::modifierHeld) world.hold(EventFlags::shift);
        time.runUntilIdle();
        // Sets the manager's stamp directly, without moving an item. An empty value clears what
        // the previous case left.
        manager->moves().setLastMoveForTesting(each.lastMove);
        ApplyRunState run{.isAutomatic = each.isAutomatic,
                          .isStillCurrent = [wants = each.callerWantsRun] { return wants; },
                          .inputPauseThreshold = each.idleWindow};
        // Skipped when no move has finished, so the run keeps its initial preflight and the gate
        // takes the path for a batch's first move.
        if (each.finishedWithStamp) run.preflight = {.didFinishMove = true, .expectedTimestamp = *each.finishedWithStamp};
        EXPECT_EQ(manager->profileLayoutApply().shouldContinueAutomaticBatch(run), each.continues) << each.name;
        EXPECT_EQ(run.inputResumed, each.inputResumed) << each.name;
    }
}

TEST_F(ProfileApplyBatchGateTest, AFinishedMoveMakesTheCurrentStampTheBatchsOwn) {
    ApplyRunState run;
    manager->moves().setLastMoveForTesting(ContinuousClock::now());
    // Copies the manager's current stamp into the run. It has to be called after the move has set
    // that stamp, or the gate would take the batch's own move for somebody else's.
    manager->profileLayoutApply().markBatchMoveFinished(run);
    EXPECT_TRUE(run.preflight.didFinishMove);
    EXPECT_EQ(run.preflight.expectedTimestamp, manager->moves().lastMoveOperationTimestamp().get());
    EXPECT_TRUE(manager->profileLayoutApply().shouldContinueAutomaticBatch(run));
    // The later stamp stands for a move made outside the batch: the run still expects the earlier
    // one, so the two no longer match.
    manager->moves().setLastMoveForTesting(ContinuousClock::now() + 1ms);
    EXPECT_FALSE(manager->profileLayoutApply().shouldContinueAutomaticBatch(run)) << "a move the batch did not make";
}

TEST_F(ProfileApplyBatchGateTest, AnInterruptedBatchRollsBackOnlyForInputAndEitherWayRefreshesAfterThreeTenths) {
    const ProfileLayoutSpec layout{.pinnedHidden = {"com.example.app"},
                                   .itemOrder = {{"hidden", {"com.example.app:a"}}}};
    for (const bool inputResumed : {true, false}) {
        // Armed anew in each round, since handling the interruption ends the apply that was in
        // progress.
        manager->profileApplyState().armProfileApplyState(ApplySource::profile, layout);
        // The token is read after arming, so that it belongs to this round's apply. inputResumed
        // is set by hand here, in place of a call to the gate.
        ApplyRunState run{.source = ApplySource::profile,
                          .runToken = manager->profileApplyState().profileApplyToken(),
                          .inputResumed = inputResumed};
        manager->profileLayoutApply().handleBatchInterruption(run);
        // Takes the lines away, so the checks further down see only what the delayed refresh logs.
        const auto lines = logLines.sinceLastLook();
        if (inputResumed) {
            EXPECT_THAT(lines, Contains("INFO applyProfileLayout: physical input resumed between moves; deferring the "
                                        "automatic remainder"));
            EXPECT_NE(manager->profileApplyState().activeProfileLayout(), std::optional(layout)) << "rolled back";
        } else {
            EXPECT_THAT(lines, Contains("INFO applyProfileLayout: user move superseded the automatic plan; leaving "
                                        "the user's arrangement authoritative"));
            EXPECT_EQ(manager->profileApplyState().activeProfileLayout(), std::optional(layout))
                << "neither committed nor rolled back";
            // The layout stays active although the apply itself is over; a flag left set here
            // would keep claiming that an apply is under way.
            EXPECT_FALSE(manager->profileApplyState().isApplyingProfileLayout());
        }
        // Both kinds of interruption schedule the refresh: nothing at 299 ms, and the pass over
        // the bar at 300 ms.
        time.advance(299ms);
        time.runUntilIdle();
        EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("cacheItemsRegardless")))) << inputResumed;
        time.advance(1ms);
        time.runUntilIdle();
        EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("cacheItemsRegardless"))) << inputResumed;
        // The empty bar's pass retries; it ends before the next round looks.
        time.advance(5s);
        time.runUntilIdle();
        logLines.sinceLastLook();
    }
}

}  // namespace
}  // namespace vell::test
