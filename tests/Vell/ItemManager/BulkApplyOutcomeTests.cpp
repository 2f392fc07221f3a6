/*
 * Checks the bookkeeping around bulk applies: what an outcome leaves behind, when a run of
 * unfinished ones pauses automatic moves, how a change of order is summarised and how the idle
 * gate reads its settings. `recordBulkApplyOutcome` feeds two places, the layout batches with
 * their completion record and the circuit breaker with its streak, and `areAutomaticMovesAllowed`
 * answers from that streak and the time passed. The last two tests need no manager and work on
 * plain values.
 */
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Layout/SectionOrderChange.h"
#include "Vell/ItemManager/Moves/BulkApplyIdleGateSettings.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BulkApplyOutcomeTest = MenuBarItemManagerTest;

TEST_F(BulkApplyOutcomeTest, ACompletedOutcomeCountsAndAnUnfinishedOneIsRememberedUntilAFinishedOne) {
    const LayoutBatches& batches = manager->layoutBatches();
    manager->recordBulkApplyOutcome(3, true);
    EXPECT_EQ(batches.bulkApplyCompletionGeneration(), 1);
    EXPECT_EQ(batches.lastCompletedBulkApplyUnenactedMoveCount(), 3);
    // The times can be compared for equality because the clock stands still until the test
    // advances it.
    EXPECT_EQ(batches.unfinishedMoveBatchObservedAt(), ContinuousClock::now());
    EXPECT_EQ(manager->moves().circuitBreaker().unfinishedBulkApplyStreak(), 1);

    time.advance(seconds(1));
    // The flag decides whether the completion record changes, while the count decides whether the
    // outcome is unfinished. So this call leaves generation 1 and count 3 in place and still
    // clears the time and the streak.
    manager->recordBulkApplyOutcome(0, false);
    EXPECT_EQ(batches.bulkApplyCompletionGeneration(), 1);
    EXPECT_EQ(batches.lastCompletedBulkApplyUnenactedMoveCount(), 3);
    EXPECT_FALSE(batches.unfinishedMoveBatchObservedAt().has_value());
    EXPECT_EQ(manager->moves().circuitBreaker().unfinishedBulkApplyStreak(), 0);
    EXPECT_FALSE(manager->moves().circuitBreaker().lastUnfinishedBulkApplyAt().has_value());

    manager->recordBulkApplyOutcome(0, true);
    EXPECT_EQ(batches.bulkApplyCompletionGeneration(), 2) << "every completion counts, the same count or not";
}

TEST_F(BulkApplyOutcomeTest, ANegativeCountIsStoredAsCompletedButCountsAsFinished) {
    manager->recordBulkApplyOutcome(2, false);
    // The -2 is stored as given, but only a count above zero is unfinished, so no time and no
    // streak remain.
    manager->recordBulkApplyOutcome(-2, true);
    EXPECT_EQ(manager->layoutBatches().lastCompletedBulkApplyUnenactedMoveCount(), -2);
    EXPECT_FALSE(manager->layoutBatches().unfinishedMoveBatchObservedAt().has_value());
    EXPECT_EQ(manager->moves().circuitBreaker().unfinishedBulkApplyStreak(), 0);
}

TEST_F(BulkApplyOutcomeTest, EachUnfinishedOutcomeWarnsWithTheStreak) {
    // Counts and streaks both run 1, 2, 3, since no finished outcome comes between to reset the
    // streak.
    for (int outcome = 0; outcome < 3; ++outcome) manager->recordBulkApplyOutcome(outcome + 1, true);
    const std::string text = " planned move(s) left unenacted; withholding the current arrangement from the saved "
                             "order (streak: ";
    // The system log files warnings at its error level.
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Profile layout: 1" + text + "1)",
                                                      "ERROR Profile layout: 2" + text + "2)",
                                                      "ERROR Profile layout: 3" + text + "3)"));
}

TEST_F(BulkApplyOutcomeTest, AutomaticMovesPauseAfterAStreakOfUnfinishedApplies) {
    EXPECT_TRUE(manager->areAutomaticMovesAllowed("Profile layout", false));
    manager->recordBulkApplyOutcome(1, true);
    EXPECT_TRUE(manager->areAutomaticMovesAllowed("Profile layout", false)) << "a streak of 1 pauses nothing";
    manager->recordBulkApplyOutcome(1, true);
    // Takes the warnings of the two outcomes away, so the next look holds the skip lines alone.
    logLines.sinceLastLook();

    const std::string state =
        "(trips=0 open=false openFor=0.0 seconds window=0 cooldown=60.0 seconds unfinishedBulkApplies=2)";
    // The second argument only lowers the skip line from error to debug level; the refusal is the
    // same.
    EXPECT_FALSE(manager->areAutomaticMovesAllowed("applySavedLayout", false));
    EXPECT_FALSE(manager->areAutomaticMovesAllowed("Notch overflow rebalance", true));
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("ERROR applySavedLayout: skipping, automatic moves are paused " + state,
                            "DEBUG Notch overflow rebalance: skipping, automatic moves are paused " + state));

    // The pause runs 60 s from the last unfinished outcome: refused at 59.999 s, allowed at
    // exactly 60 s. Only the refusal is logged, hence the single line below.
    time.advance(seconds(60) - milliseconds(1));
    EXPECT_FALSE(manager->areAutomaticMovesAllowed("Profile re-sort", true));
    time.advance(milliseconds(1));
    EXPECT_TRUE(manager->areAutomaticMovesAllowed("Profile re-sort", true));
    EXPECT_THAT(logLines.sinceLastLook(), ::testing::SizeIs(1));

    // The streak outlives the pause: 2 from before and 4 now make 6, which is above 5, so even ten
    // times the cooldown doesn't lift it.
    for (int outcome = 0; outcome < 4; ++outcome) manager->recordBulkApplyOutcome(1, true);
    time.advance(seconds(600));
    EXPECT_FALSE(manager->areAutomaticMovesAllowed("Profile layout", true)) << "more than 5 pause for good";
}

TEST(SectionOrderChangeTest, SummarisesEachSectionOfEitherOrder) {
    const std::string a = "com.example:a", b = "com.example:b", c = "com.example:c", d = "com.example:d",
                      e = "com.example:e";
    // Expected fingerprints come from the solver itself, so these cases pin the wording around
    // them.
    const auto fingerprint = [](const std::vector<std::string>& list) {
        return LayoutSolver::orderFingerprint(list);
    };
    struct Case {
        std::string name;
        SectionOrder previous;
        SectionOrder current;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"unchanged", {{"hidden", {a, b}}, {"visible", {c}}}, {{"visible", {c}}, {"hidden", {a, b}}},
         "hidden=2 unchanged, visible=1 unchanged"},
        {"a section only in the new order", {}, {{"alwaysHidden", {a}}},
         "alwaysHidden=0\u21921 84222325\u2192" + fingerprint({a})},
        {"a section only in the old order", {{"hidden", {a}}}, {},
         "hidden=1\u21920 " + fingerprint({a}) + "\u219284222325"},
        {"first two of five swapped", {{"hidden", {a, b, c, d, e}}}, {{"hidden", {b, a, c, d, e}}},
         "hidden=5 REORDERED-ONLY " + fingerprint({a, b, c, d, e}) + "\u2192" + fingerprint({b, a, c, d, e}) +
             " 2/5 displaced"},
        {"one replaced", {{"visible", {a, b}}}, {{"visible", {a, c}}},
         "visible=2\u21922 " + fingerprint({a, b}) + "\u2192" + fingerprint({a, c})},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(describeSectionOrderChange(test.previous, test.current), test.summary) << test.name;
    }
}

TEST(BulkApplyIdleGateSettingsTest, AThresholdOfZeroOrLessTurnsTheGateOff) {
    struct Case {
        std::int64_t threshold;
        std::int64_t cap;
        Duration expectedThreshold;
        Duration expectedCap;
        bool isDisabled;
    };
    // Inputs are in milliseconds. A threshold of 0 or -1 also zeroes the cap of 2000, while a cap
    // of -5 is raised to zero and leaves the gate on with its 300 ms.
    const std::vector<Case> cases = {
        {300, 2000, milliseconds(300), seconds(2), false},
        {0, 2000, Duration::zero(), Duration::zero(), true},
        {-1, 2000, Duration::zero(), Duration::zero(), true},
        {300, -5, milliseconds(300), Duration::zero(), false},
        {300, 0, milliseconds(300), Duration::zero(), false},
    };
    for (const Case& test : cases) {
        const BulkApplyIdleGateSettings settings(test.threshold, test.cap);
        EXPECT_EQ(settings.threshold, test.expectedThreshold) << test.threshold << "/" << test.cap;
        EXPECT_EQ(settings.cap, test.expectedCap) << test.threshold << "/" << test.cap;
        EXPECT_EQ(settings.isDisabled, test.isDisabled) << test.threshold << "/" << test.cap;
    }
}

}  // namespace
}  // namespace vell::test
