/*
 * Drives the layout reset controls through their real buttons, from opening the choice of a
 * section to the outcome line, while a scripted coroutine answers in place of a real reset. A test
 * sets `script`, clicks a target, checks the busy state, then advances virtual time so that the
 * coroutine returns or throws and the controls show the result. `asked` gathers the requested
 * targets, which tells a cancelled choice from a started reset. The reset's task lives in the
 * fixture's `resets` and not in the widget, so a test may delete the controls while a reset is
 * still asleep.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Vell/ItemManager/Layout/LayoutResetError.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Layout/LayoutResetControls.h"
#include "tests/Vell/UI/Support/SettingsPaneFixture.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <optional>
#include <stdexcept>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using Target = LayoutResetTarget;

// The reset controls over a scripted reset that takes a second of virtual time, then answers how many items it
// left behind or throws; the resets are kept by the test's set, as by an owner that outlives the section.
class LayoutResetControlsTest : public test::SettingsPaneTest {
protected:
    struct Script {
        // Read only when `error` is empty, because the coroutine throws before it reaches the
        // return of this count.
        int unmoved = 0;
        std::optional<LayoutResetError::Kind> error;
    };

    Task<int> scriptedReset(Target target) {
        asked.push_back(target);
        // Copied before the coroutine suspends, so a test may change `script` for the next reset
        // without altering the answer of one that is still asleep. The target above is recorded
        // before the suspension too, so it counts as asked even if the reset never finishes.
        const Script now = script;
        co_await sleep(std::chrono::seconds(1));
        if (now.error) throw LayoutResetError(*now.error);
        co_return now.unmoved;
    }
    LayoutResetControls* showControls() {
        controls = show(new LayoutResetControls(
            {.resetLayout = [this](Target target) { return scriptedReset(target); }, .resets = resets, .mainLoop = loop},
            {.controlItemsMissing = controlItemsMissing, .alwaysHiddenEnabled = alwaysHiddenEnabled}));
        return controls;
    }
    // A failed ASSERT leaves this helper and not the calling test, which then runs on with the
    // button unpressed; the object's name in the message tells which button it was.
    void click(QPushButton* button) {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        button->click();
        settleWindows();
    }
    // Advances by exactly the coroutine's sleep of one second. A longer sleep in `scriptedReset`
    // needs the same change here, or the reset would still be pending when the outcome is checked.
    void finishReset() {
        time.advance(std::chrono::seconds(1));
        settleWindows();
    }
    // Collects in a fixed order, the three targets and then Cancel, so an expectation on the
    // result checks visibility and wording but not where the buttons stand on screen.
    std::vector<QString> offeredButtons() const {
        std::vector<QString> offered;
        for (const Target target : {Target::visible, Target::hidden, Target::alwaysHidden}) {
            if (controls->targetButton(target)->isVisible()) offered.push_back(controls->targetButton(target)->text());
        }
        if (controls->cancelButton()->isVisible()) offered.push_back(controls->cancelButton()->text());
        return offered;
    }
    QColor statusColour() const { return controls->statusLine()->palette().color(QPalette::WindowText); }

    ObservedProperty<bool> controlItemsMissing{false};
    Observable<bool> alwaysHiddenEnabled{false};
    Script script;
    std::vector<Target> asked;
    // Declared after `script` and `asked`, so it is destroyed before them: the coroutines it holds
    // reach both through `this`.
    TaskSet resets;
    LayoutResetControls* controls = nullptr;
};

TEST_F(LayoutResetControlsTest, EachOutcomeOfAResetShowsItsOwnLineAfterTheSpinner) {
    const struct {
        Target target;
        Script script;
        const char* line;
        bool red;
    } cases[] = {
        {Target::visible, {}, "Items were moved to the Visible section.", false},
        {Target::hidden, {}, "Layout reset. Items were moved to the Hidden section.", false},
        {Target::alwaysHidden, {}, "Layout reset. Items were moved to the Always Hidden section.", false},
        {Target::hidden, {.unmoved = 2},
         "Reset completed with 2 item(s) that could not be moved. Check the menu bar and try again if needed.", true},
        {Target::visible, {.error = LayoutResetError::Kind::alreadyInProgress},
         "Reset failed: A layout reset is already in progress", true},
        {Target::visible, {.error = LayoutResetError::Kind::missingControlItems},
         "Reset failed: Couldn't find section dividers in the menu bar", true},
    };
    // Needed for the third case, since `click` asserts that the Always Hidden button is visible.
    alwaysHiddenEnabled.set(true);
    showControls();
    // One set of controls serves the whole table, so from the second case on there is an earlier
    // status line that the new reset has to hide.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        script = testCase.script;
        click(controls->resetButton());
        ASSERT_TRUE(controls->targetChoice()->isVisible());
        click(controls->targetButton(testCase.target));

        EXPECT_FALSE(controls->targetChoice()->isVisible());
        EXPECT_FALSE(controls->statusLine()->isVisible()) << "the last status goes as the reset starts";
        EXPECT_TRUE(controls->spinner()->isVisible());
        EXPECT_FALSE(controls->resetButton()->isEnabled());
        EXPECT_TRUE(controls->resetButton()->text().isEmpty());

        finishReset();
        EXPECT_FALSE(controls->spinner()->isVisible());
        EXPECT_TRUE(controls->resetButton()->isEnabled());
        EXPECT_EQ(controls->resetButton()->text(), "Reset Layout…");
        ASSERT_TRUE(controls->statusLine()->isVisible());
        EXPECT_EQ(controls->statusLine()->text().toStdString(), testCase.line);
        // Comparing two booleans checks both directions: a success drawn in red fails just as a
        // failure drawn in another colour does.
        EXPECT_EQ(statusColour() == labelColors::red, testCase.red) << "the system's red for a failure";
        EXPECT_EQ(asked.back(), testCase.target);
    }
    EXPECT_EQ(asked.size(), std::size(cases)) << "one reset per target pressed";
}

// The form gives the controls its font only once they join it: the button is as wide as its label in that font,
// and keeps that size while the spinner stands in for the label.
TEST_F(LayoutResetControlsTest, TheResetButtonFitsItsLabelInTheFontOfItsFormAndKeepsItsSizeWhileResetting) {
    // The font is enlarged before the controls are shown in the window, for example from 12 to 18
    // points, so a button sized for the font it had before joining the form would be too small for
    // its label.
    QFont large = window->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    window->setFont(large);
    showControls();
    QPushButton* button = controls->resetButton();
    const QSize labelled = button->size();
    EXPECT_GE(labelled.width(), button->sizeHint().width()) << "the label is never cut";
    EXPECT_GE(labelled.height(), button->sizeHint().height());

    click(button);
    click(controls->targetButton(Target::hidden));
    ASSERT_TRUE(controls->spinner()->isVisible());
    EXPECT_EQ(button->size(), labelled);
    finishReset();
    EXPECT_EQ(button->size(), labelled);
}

TEST_F(LayoutResetControlsTest, TheChoiceOffersAlwaysHiddenOnlyWhileEnabledAndCancelKeepsTheLastStatus) {
    showControls();
    click(controls->resetButton());
    EXPECT_THAT(offeredButtons(), ElementsAre("Visible", "Hidden", "Cancel"));
    // The choice is already open here, so the third target has to appear in place, without the
    // choice being opened again.
    alwaysHiddenEnabled.set(true);
    settleWindows();
    EXPECT_THAT(offeredButtons(), ElementsAre("Visible", "Hidden", "Always Hidden", "Cancel"));
    click(controls->targetButton(Target::visible));
    finishReset();

    click(controls->resetButton());
    click(controls->cancelButton());
    EXPECT_FALSE(controls->targetChoice()->isVisible());
    EXPECT_EQ(controls->statusLine()->text(), "Items were moved to the Visible section.");
    EXPECT_THAT(asked, ElementsAre(Target::visible)) << "Cancel resets nothing";
}

TEST_F(LayoutResetControlsTest, MissingDividersDisableTheButtonUntilTheyAreFoundAgain) {
    controlItemsMissing.set(true);
    showControls();
    EXPECT_FALSE(controls->resetButton()->isEnabled());
    // Calls the model directly because `click` would fail on a disabled button; this shows that
    // the model refuses too, not just the button.
    controls->model().chooseTarget();
    settleWindows();
    EXPECT_FALSE(controls->targetChoice()->isVisible()) << "the choice cannot be opened";

    controlItemsMissing.set(false);
    settleWindows();
    click(controls->resetButton());
    EXPECT_TRUE(controls->targetChoice()->isVisible());
}

TEST_F(LayoutResetControlsTest, AResetGoesOnAfterItsSectionIsGoneAndWritesItsOutcomeToTheStateItKept) {
    showControls();
    click(controls->resetButton());
    click(controls->targetButton(Target::hidden));
    // Shares ownership of the model before the widget goes, so the state can still be read once
    // the controls are deleted.
    const std::shared_ptr<LayoutResetControlsModel> kept = controls->model().shared_from_this();
    // The scripted second has not passed yet, so the reset is asleep at this point and finishes
    // with no widget left to show its outcome.
    delete controls;
    controls = nullptr;
    settleWindows();

    finishReset();
    EXPECT_FALSE(kept->isResettingLayout());
    EXPECT_EQ(kept->resetStatus(), LayoutResetStatus{LayoutResetSucceeded{Target::hidden}});
}

}  // namespace
}  // namespace vell
