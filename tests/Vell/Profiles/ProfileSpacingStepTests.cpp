/*
 * Drives the spacing step of a profile apply against a scripted spacing manager, which records the
 * offset it is given and then ends as told. Within a preflight settling, the step looks up the
 * active display's offset, may ask for confirmation, applies the rounded offset, and answers
 * whether the apply goes on. The tests compare the settling calls, offsets, log lines and lease
 * left behind. Rows share one fixture, so each resets the state that an earlier one changed.
 */
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "tests/Vell/Profiles/ProfileApplyFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Outcome = test::ScriptedOutcomeSpacingManager::Outcome;

class ProfileSpacingStepTest : public test::ProfileApplyTest {
protected:
    // Runs the step for the profile "Work" under a fresh explicit-profile lease and answers whether the apply goes
    // on.
    bool runStep() {
        // Held in a member so that it outlives the step and the caller can still look at it. A new
        // lease is acquired while the one from an earlier row is held, and only then replaces it.
        lease = items.acquireLayoutBatchLease(LayoutBatchKind::explicitProfile).value();
        TaskHandle<bool> step = startTask(RunLoop::main(), spacingStep());
        settle();
        return step.result();
    }
    Task<bool> spacingStep() { return ProfileManager::applyProfileSpacing(managers->profileApplyTargets(), "Work"); }

    std::optional<LayoutBatchLease> lease;
};

TEST_F(ProfileSpacingStepTest, EachWayTheStepEndsLeavesTheSettlingTheLeaseAndTheApplyAsItShould) {
    const struct Case {
        const char* name;
        bool displayWithoutUUID;
        bool confirm;  // whether the relaunch is confirmed, and so asked for
        // Empty where no alert is expected; the first button goes ahead and the second declines.
        const char* answer;
        Outcome outcome;
        std::vector<std::string> settling;
        std::vector<int> applied;
        std::vector<std::string> lines;
        bool leaseKept;
        bool goesOn;
    } cases[] = {
        {"no display UUID", true, false, "", Outcome::nothingRelaunched,
         {"start spacingRelaunch:preflight", "end spacingRelaunch:noOp"}, {},
         {"INFO Active menu bar display unknown; deferring spacing for profile Work"}, true, true},
        {"declined", false, true, "alertButton2", Outcome::nothingRelaunched,
         {"start spacingRelaunch:preflight", "end spacingRelaunch:noOp"}, {},
         {"INFO User declined the spacing relaunch confirmation for profile Work; keeping current spacing"}, true,
         true},
        {"applied, nothing relaunched", false, true, "alertButton1", Outcome::nothingRelaunched,
         {"start spacingRelaunch:preflight", "end spacingRelaunch:noOp"}, {3}, {}, true, true},
        {"applied with a relaunch", false, false, "", Outcome::relaunched,
         {"start spacingRelaunch:preflight", "start spacingRelaunch com.example.clock com.example.weather"}, {3}, {},
         true, true},
        {"applyOffset failed", false, false, "", Outcome::failed,
         {"start spacingRelaunch:preflight", "end spacingRelaunch:noOp"}, {3},
         {"ERROR spacingRelaunch: applyOffset failed: the defaults tool is missing"}, true, true},
        {"cut short, leaving its end to the apply", false, false, "", Outcome::cancelled,
         {"start spacingRelaunch:preflight"}, {3}, {}, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The offset in force before the row. It differs from the 3 that 2.5 rounds to, so an
        // applied offset can be told from an untouched one.
        spacing.offset = -2;
        spacing.outcome = row.outcome;
        settings.displaySettings().setConfirmSpacingRelaunch(row.confirm);
        configureActiveDisplayOffset(2.5);
        alertButton = row.answer;
        alertsAnswered = 0;
        items.calls.clear();
        spacing.appliedOffsets.clear();
        if (row.displayWithoutUUID) {
            // The active display is looked up by its UUID first, then the UUID of the main display it falls back to.
            world.faults().arm({.call = "windowServer.displayUUID", .kind = sim::FaultKind::missingValue, .times = 2});
        }

        EXPECT_EQ(runStep(), row.goesOn);
        EXPECT_THAT(items.calls, ElementsAreArray(row.settling));
        EXPECT_THAT(spacing.appliedOffsets, ElementsAreArray(row.applied));
        EXPECT_THAT(logged.sinceLastLook(), ElementsAreArray(row.lines));
        EXPECT_EQ(items.layoutBatches().activeLease().has_value(), row.leaseKept);
        EXPECT_EQ(alertsAnswered, row.confirm ? 1 : 0);
        // The scripted manager takes on the offset even when it then fails or is cut short, so
        // those rows expect 3 as well.
        EXPECT_EQ(spacing.offset, row.applied.empty() ? -2 : row.applied.front());
        // Compared as a std::string because == on two character pointers would compare addresses.
        // In this row the configured 2.5 gives way to -2.
        if (std::string(row.name) == "declined") {
            EXPECT_EQ(settings.displaySettings().configuration(activeDisplayUUID()).itemSpacingOffset, -2)
                << "the spacing in force is written back";
        }
    }
}

TEST_F(ProfileSpacingStepTest, OffsetsRoundHalfAwayFromZeroWithinTheRangeDisplaysHold) {
    settings.displaySettings().setConfirmSpacingRelaunch(false);
    // Rounding and the limit of 16 either way combine: -16.5 would round to -17 and comes out as
    // -16. Values that are not finite count as 0, so infinity does not become 16, and that 0 is
    // applied, not skipped.
    const struct {
        double configured;
        int applied;
    } cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.4, 2}, {40, 16}, {-16.5, -16},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [configured, applied] : cases) {
        SCOPED_TRACE(configured);
        configureActiveDisplayOffset(configured);
        spacing.appliedOffsets.clear();
        EXPECT_TRUE(runStep());
        EXPECT_THAT(spacing.appliedOffsets, ElementsAre(applied));
    }
}

// Cancelled as the manager goes, the step cannot tell that its targets went too, whether the spacing manager
// heard the cancellation or went on to fail.
TEST_F(ProfileSpacingStepTest, AStepCancelledWhileApplyingTouchesNothingMore) {
    settings.displaySettings().setConfirmSpacingRelaunch(false);
    configureActiveDisplayOffset(1);
    // Without a cancellation, a failure logs an error and ends the settling, so the absence of
    // both below shows that the step stopped.
    spacing.outcome = Outcome::failed;
    // Keeps the step waiting inside the spacing manager when it is cancelled.
    spacing.duration = std::chrono::seconds(1);
    for (const bool goesOn : {false, true}) {
        SCOPED_TRACE(goesOn ? "the spacing manager goes on" : "the spacing manager hears it");
        spacing.goesOnWhenCancelled = goesOn;
        items.calls.clear();
        TaskHandle<bool> step = startTask(RunLoop::main(), spacingStep());
        settle();
        step.cancel();
        // Runs the second out, so a manager that ignores the cancellation reaches its failure
        // before the checks.
        time.advance(std::chrono::seconds(1));
        settle();
        EXPECT_FALSE(step.result());
        EXPECT_THAT(items.calls, ElementsAre("start spacingRelaunch:preflight"));
        EXPECT_TRUE(logged.sinceLastLook().empty());
    }
}

}  // namespace
}  // namespace vell
