/*
 * Tests of how a control item decides that the menu bar holds its status item without drawing it.
 * The first three tests feed readings straight to an Evaluator with no bar behind it; the others
 * work on a simulated bar, where settled changes and direct checkOcclusion() calls supply the
 * readings. There the outcome shows in the isOccluded flag and in the lines logged under the
 * ControlItem category. A look at the log starts where the previous look ended, so the order of
 * the looks within a test matters.
 */
#include "Vell/ItemManager/ControlItems/ControlItemOcclusion.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/ControlItemFixture.h"

#include <gmock/gmock.h>

#include <limits>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Evaluator = ControlItemOcclusion::Evaluator;

// Larger than any quiet time, so a reading with it always counts as far as the screens are
// concerned.
constexpr double kLongAgo = std::numeric_limits<double>::max();

// One step of a script: the arguments of evaluate and the result expected from it. A verdict of
// nullopt means that this reading changed nothing, not that the item counts as drawn.
struct Reading {
    bool occluded;
    bool eligible;
    double sinceDisplayChange;
    std::optional<bool> verdict;
};

// One evaluator is carried through the whole list, so each reading is judged in the light of those
// before it. It is taken by value, so separate calls share no state.
void expectVerdicts(const std::vector<Reading>& readings, Evaluator evaluator = {}) {
    for (std::size_t index = 0; index < readings.size(); ++index) {
        const Reading& reading = readings[index];
        EXPECT_EQ(evaluator.evaluate(reading.occluded, reading.eligible, reading.sinceDisplayChange), reading.verdict)
            << "reading " << index;
    }
}

// In the last script the reading at 1.0 s drops the candidate begun at 2 s. The one at 1.5 s
// therefore starts a new count, and the one at 1.6 s completes it.
TEST(ControlItemOcclusionEvaluatorTest, TwoAgreeingCountedReadingsChangeTheVerdict) {
    // Two occluded readings long after any screen change, then one more that changes nothing.
    expectVerdicts({{true, true, kLongAgo, std::nullopt}, {true, true, kLongAgo, true}, {true, true, kLongAgo, std::nullopt}});
    // Alternating readings never settle.
    expectVerdicts({{true, true, 9, std::nullopt}, {false, true, 9, std::nullopt}, {true, true, 9, std::nullopt},
                    {false, true, 9, std::nullopt}});
    // A reading within the quiet time discards the candidate; 1.5 s itself counts.
    expectVerdicts({{true, true, 2, std::nullopt}, {true, true, 1.0, std::nullopt}, {true, true, 1.5, std::nullopt},
                    {true, true, 1.6, true}});
}

// Losing eligibility needs no second reading, unlike an eligible reading that disagrees with the
// verdict. The false is returned for the change alone, so the next ineligible reading gives
// nullopt.
TEST(ControlItemOcclusionEvaluatorTest, AnUncountedReadingClearsTheVerdictAtOnce) {
    Evaluator evaluator;
    evaluator.evaluate(true, true, kLongAgo);
    ASSERT_EQ(evaluator.evaluate(true, true, kLongAgo), true);
    EXPECT_EQ(evaluator.evaluate(true, false, kLongAgo), false);
    EXPECT_EQ(evaluator.evaluate(true, false, kLongAgo), std::nullopt) << "already clear";
    EXPECT_FALSE(evaluator.isOccluded());
}

TEST(ControlItemOcclusionEvaluatorTest, DiscardingTheCandidateKeepsTheVerdict) {
    Evaluator evaluator;
    evaluator.evaluate(true, true, kLongAgo);
    evaluator.evaluate(true, true, kLongAgo);
    // This single disagreeing reading is only a candidate. If discardCandidate() left it in place,
    // the next false reading would be the second in a row and return false instead of nullopt.
    evaluator.evaluate(false, true, kLongAgo);
    evaluator.discardCandidate();
    EXPECT_TRUE(evaluator.isOccluded());
    EXPECT_EQ(evaluator.evaluate(false, true, kLongAgo), std::nullopt) << "the count starts again";
    EXPECT_EQ(evaluator.evaluate(false, true, kLongAgo), false);
}

class ControlItemOcclusionTest : public test::ControlItemTest {
protected:
    ControlItemOcclusionTest() {
        setUp();
        logged.sinceLastLook();
    }
    ControlItem& visible() { return controlItem(MenuBarSectionName::visible); }
    // Settling gives the control item one reading of its own. A test that wants a verdict adds the
    // second with checkOcclusion().
    void markUndrawn(bool undrawn) {
        world.setItemUndrawn(world.statusItemWithWindow(*visible().window.get())->id, undrawn);
        settle();
    }

    test::CategoryLogLines logged{"ControlItem"};
};

TEST_F(ControlItemOcclusionTest, AnUndrawnItemIsReportedOnceOnTwoReadings) {
    markUndrawn(true);
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty()) << "one reading is not enough";
    visible().checkOcclusion();
    // The system log keeps a warning as an error.
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre("ERROR Vell.ControlItem.Visible is occluded — the menu bar accepted the status item but "
                            "is not rendering it"));
    EXPECT_TRUE(visible().isOccluded.get());
    visible().checkOcclusion();
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());

    // The way back takes two agreeing readings as well, one from the settled change and one from
    // the direct call.
    markUndrawn(false);
    visible().checkOcclusion();
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("NOTICE Vell.ControlItem.Visible is no longer occluded"));
    EXPECT_FALSE(visible().isOccluded.get());
}

TEST_F(ControlItemOcclusionTest, ReadingsWaitForTheScreensToSettle) {
    markUndrawn(true);
    world.attachDisplay(plainDisplay(1000));
    settle();
    // Both direct checks come 1.0 s after the screen change, inside the 1.5 s quiet time, so even
    // two of them settle nothing. At 1.6 s a delayed check has run by itself and is the first
    // counted reading; the direct one after it is the second.
    time.advance(seconds(1.0));
    visible().checkOcclusion();
    visible().checkOcclusion();
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty()) << "within the quiet time";
    time.advance(seconds(0.6));
    settle();
    visible().checkOcclusion();
    EXPECT_THAT(logged.sinceLastLook(), ::testing::SizeIs(1)) << "the delayed check and this one agree";
}

TEST_F(ControlItemOcclusionTest, AnotherWindowsChangeTriggersNoCheck) {
    const sim::Pid other = launch("com.example.other");
    const sim::StatusItemID otherItem = addItem(other, "other", 10);
    visible().checkOcclusion();
    world.setItemUndrawn(otherItem, true);
    settle();
    world.setItemUndrawn(otherItem, false);
    settle();
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
    EXPECT_FALSE(visible().isOccluded.get());
}

TEST_F(ControlItemOcclusionTest, HidingAnOccludedItemClearsItsFlag) {
    advanced.enableAlwaysHiddenSection.set(true);
    settle();
    ControlItem& alwaysHidden = controlItem(MenuBarSectionName::alwaysHidden);
    world.setItemUndrawn(world.statusItemWithWindow(*alwaysHidden.window.get())->id, true);
    settle();
    alwaysHidden.checkOcclusion();
    ASSERT_TRUE(alwaysHidden.isOccluded.get());
    logged.sinceLastLook();

    // The item is still marked undrawn in the simulated bar, so the flag clears because the item
    // is hidden and not because it is drawn again. No direct check is needed for it.
    advanced.enableAlwaysHiddenSection.set(false);
    settle();
    EXPECT_FALSE(alwaysHidden.isOccluded.get());
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("NOTICE Vell.ControlItem.AlwaysHidden is no longer occluded"));
}

}  // namespace
}  // namespace vell
