#include "Platform/Concurrency/Sleep.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Settings/ToolsSettingsPane.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Vell/UI/Support/SettingsPaneFixture.h"

#include <gmock/gmock.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Action = MaintenanceToolAction;

// The name handed in, "Zel", has to turn up inside the texts that speak of the app, while those
// about Control Center and the menu bar do without it. The quits flag is true for just the two
// tools that end the app, the cache and the permissions.
TEST(MaintenanceToolTextsTest, EachToolAsksWithItsOwnTextsAndTellsItsOutcome) {
    const struct {
        Action action;
        const char* title;
        const char* message;
        const char* confirm;
        const char* status;
        bool quits;
    } cases[] = {
        {Action::resetSettings, "Reset all settings?",
         "This will reset app preferences to their default values. Saved profiles and user data will not be deleted. "
         "This action cannot be undone.",
         "Reset", "Settings were reset to defaults.", false},
        {Action::resetControlCenter, "Reset Control Center preferences?",
         "Control Center will quit and its preference files will be deleted. macOS usually relaunches it "
         "automatically.",
         "Reset Control Center", "Control Center preferences were reset.", false},
        {Action::resetMenuBarLayoutPositions, "Reset menu bar layout positions?",
         "Every saved status-item position will be deleted and the menu bar host will quit, so your whole menu bar "
         "arrangement is rebuilt from scratch.",
         "Reset Layout Positions", "Menu bar layout positions were reset.", false},
        {Action::quitAndClearCache, "Quit and clear cache?",
         "Zel will delete its cache folder and quit. Launch the app again afterward.", "Quit & Clear Cache",
         "Cache cleared. Quitting\u2026", true},
        {Action::resetPermissions, "Reset permissions?",
         "Accessibility and Screen Recording permissions will be cleared for Zel. The app will quit so you can grant "
         "them again on next launch.",
         "Reset Permissions", "Permissions cleared. Quitting\u2026", true},
    };
    for (const auto& testCase : cases) {
        // The trace names the row in a failure, since the expectations are the same lines for each
        // case.
        const MaintenanceToolTexts texts = maintenanceToolTexts(testCase.action, "Zel");
        SCOPED_TRACE(texts.rowTitle);
        EXPECT_EQ(texts.confirmationTitle, testCase.title);
        EXPECT_EQ(texts.confirmationMessage, testCase.message);
        EXPECT_EQ(texts.confirmButtonTitle, testCase.confirm);
        EXPECT_EQ(texts.statusText, testCase.status);
        EXPECT_EQ(texts.quits, testCase.quits);
    }
    EXPECT_EQ(maintenanceToolTexts(Action::resetSettings, "Zel").buttonLabel, "Reset Zel");
    EXPECT_EQ(maintenanceToolTexts(Action::quitAndClearCache, "Zel").rowDescription,
              "Delete Zel's cache folder, then quit the app.");
}

// The Tools pane over stand-in tools that take a while in virtual time and fail when the test says, on a
// simulated Mac whose windows show offscreen through the window layer.
class ToolsPaneTest : public test::SettingsPaneTest {
protected:
    // The flag comes by reference and is read after the sleep, so the outcome is decided when the
    // second is over and not when the tool starts. The flag is a member of the fixture because it
    // has to outlive the coroutine.
    static Task<void> standIn(const bool& fails) {
        co_await sleep(std::chrono::seconds(1));
        // The message carries markup on purpose: a label that guessed its format would draw the
        // words in bold and swallow the tags.
        if (fails) throw std::runtime_error("tccutil failed with exit status 1: <b>No such service</b>");
    }
    ToolsPaneModel::Tools tools() {
        // Each tool notes its name before it can fail, so ran lists failed runs as well. The
        // settings reset returns nothing to wait for and has no failing case, while three of the
        // others hand back a task that lasts a second.
        return {.resetAllSettings = [this] { ran.push_back("reset all"); },
                .resetControlCenter = [this] { ran.push_back("control center"); return standIn(fails); },
                .resetMenuBarLayoutPositions = [this] { ran.push_back("layout"); return standIn(fails); },
                .clearCaches =
                    [this] {
                        ran.push_back("caches");
                        // This one throws out of the call itself rather than out of a task, so the
                        // pane meets both ways a tool can fail.
                        if (fails) throw std::runtime_error("caches are locked");
                    },
                .resetPermissions = [this] { ran.push_back("permissions"); return standIn(fails); },
                .announce = [this](const std::string& text) { announced.push_back(text); },
                .onLaterPass = [this](std::function<void()> work) { laterPasses.push_back(std::move(work)); },
                .terminate = [this] { ++terminations; }};
    }
    ToolsSettingsPane* showPane() {
        // The window owns the pane once show() has added it; the member is a plain pointer for the
        // tests to reach it by.
        pane = show(new ToolsSettingsPane({settings, *logger, platform.workspace(), loop, onboardingPresented, tools(),
                                           defaults, {"en", "de", "Base"}, [this] { ++relaunches; }}));
        return pane;
    }
    QDialog* dialog() const { return alert(); }
    QString dialogText(const char* name) const { return dialog()->findChild<QLabel*>(name)->text(); }
    void press(const char* button) {
        // A failed assertion here leaves only this helper, and the test that called it goes on
        // with its next line.
        ASSERT_NE(dialog(), nullptr);
        dialog()->findChild<QPushButton*>(button)->click();
        settleWindows();
    }
    void finishTool() {
        // One second is exactly what standIn() sleeps; the settling afterwards brings the result
        // to the widgets.
        time.advance(std::chrono::seconds(1));
        settleWindows();
    }
    void runLaterPasses() {
        // The list is emptied before the first entry runs, so work that puts off more work adds to
        // a fresh list and waits for the next call.
        for (auto& work : std::exchange(laterPasses, {})) work();
    }

    Observable<bool> onboardingPresented{false};
    bool fails = false;
    std::vector<std::string> ran;
    std::vector<std::string> announced;
    std::vector<std::function<void()>> laterPasses;
    int terminations = 0;
    int relaunches = 0;
    test::MenuDriver menus;
    ToolsSettingsPane* pane = nullptr;
};

// The first button of the dialog confirms and the second cancels. The test tries the cancel button
// and then a rejected dialog, and both must clear the pending action without a tool having run.
TEST_F(ToolsPaneTest, ARowButtonOnlyAsksAndAnyAnswerButConfirmLeavesEverythingAsItWas) {
    showPane();
    pane->toolButton(Action::resetControlCenter)->click();
    settleWindows();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialogText("alertMessage"), "Reset Control Center preferences?");
    EXPECT_EQ(dialog()->findChild<QPushButton*>("alertButton1")->text(), "Reset Control Center");
    EXPECT_EQ(dialog()->findChild<QPushButton*>("alertButton2")->text(), "Cancel");
    // The click has only recorded what is being asked; ran stays empty until the answer.
    EXPECT_EQ(pane->model().pendingAction(), Action::resetControlCenter);
    EXPECT_THAT(ran, IsEmpty());
    press("alertButton2");
    EXPECT_EQ(pane->model().pendingAction(), std::nullopt);

    pane->toolButton(Action::resetPermissions)->click();
    settleWindows();
    dialog()->reject();  // Escape, or the dialog closed otherwise
    settleWindows();
    EXPECT_EQ(pane->model().pendingAction(), std::nullopt);
    EXPECT_THAT(ran, IsEmpty());
    EXPECT_FALSE(pane->statusLine()->isVisible());
}

TEST_F(ToolsPaneTest, AConfirmedToolDisablesThePaneWhileItRunsThenShowsAndAnnouncesItsStatusAndQuitsOnALaterPass) {
    showPane();
    pane->toolButton(Action::resetPermissions)->click();
    settleWindows();
    press("alertButton1");
    EXPECT_THAT(ran, ElementsAre("permissions"));
    EXPECT_TRUE(pane->model().isBusy());
    EXPECT_FALSE(pane->toolButton(Action::resetControlCenter)->isEnabled()) << "the whole pane waits";
    EXPECT_FALSE(pane->replayOnboardingButton()->isEnabled());
    // The request goes straight to the model, as the disabled button would not pass a click on. It
    // shows that the model itself refuses and does not rely on the buttons.
    pane->model().request(Action::resetControlCenter);
    EXPECT_EQ(pane->model().pendingAction(), std::nullopt) << "no second tool while one runs";

    finishTool();
    EXPECT_FALSE(pane->model().isBusy());
    EXPECT_TRUE(pane->toolButton(Action::resetControlCenter)->isEnabled());
    EXPECT_EQ(pane->statusLine()->text(), "Permissions cleared. Quitting\u2026");
    EXPECT_TRUE(pane->statusLine()->isVisible());
    EXPECT_THAT(announced, ElementsAre("Permissions cleared. Quitting\u2026"));
    // The quit has been handed to onLaterPass and sits in laterPasses, so the run can finish and
    // show its status first.
    EXPECT_EQ(terminations, 0) << "not inside the run";
    runLaterPasses();
    EXPECT_EQ(terminations, 1);
}

TEST_F(ToolsPaneTest, AFailedToolShowsItsErrorAsPlainTextAndNeitherAnnouncesNorQuits) {
    fails = true;
    showPane();
    // The permissions tool fails from its task after a second and the cache tool fails from the
    // call, yet both must end in the same dialog.
    for (const Action action : {Action::resetPermissions, Action::quitAndClearCache}) {
        pane->toolButton(action)->click();
        settleWindows();
        press("alertButton1");
        // Only the permissions tool needs this second; the cache tool has already thrown by now.
        finishTool();
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialogText("alertMessage"), "Couldn't run tool");
        EXPECT_EQ(dialog()->findChild<QLabel*>("alertInformativeText")->textFormat(), Qt::PlainText);
        // The error dialog uses the name alertButton1 for its OK button too, so the same press now
        // dismisses the error instead of confirming a tool.
        press("alertButton1");
        EXPECT_EQ(pane->model().errorMessage(), std::nullopt) << "OK clears it";
        EXPECT_FALSE(pane->model().isBusy());
    }
    EXPECT_THAT(ran, ElementsAre("permissions", "caches"));
    EXPECT_FALSE(pane->statusLine()->isVisible());
    EXPECT_THAT(announced, IsEmpty());
    EXPECT_THAT(laterPasses, IsEmpty());
    EXPECT_EQ(terminations, 0);
}

// Uses two tools in a row because a status has to be on screen before a new run can clear it.
TEST_F(ToolsPaneTest, TheSettingsResetRunsAtOnceAndANewRunClearsTheLastStatus) {
    showPane();
    pane->toolButton(Action::resetSettings)->click();
    settleWindows();
    EXPECT_EQ(dialogText("alertMessage"), "Reset all settings?");
    press("alertButton1");
    // No finishTool() is needed, since this tool is done when its call returns.
    EXPECT_THAT(ran, ElementsAre("reset all"));
    EXPECT_EQ(pane->statusLine()->text(), "Settings were reset to defaults.");
    EXPECT_THAT(laterPasses, IsEmpty()) << "stays running";

    pane->toolButton(Action::resetMenuBarLayoutPositions)->click();
    settleWindows();
    press("alertButton1");
    // The second tool is still in its one-second sleep here, so the line is hidden before there is
    // a new status to show.
    EXPECT_FALSE(pane->statusLine()->isVisible()) << "cleared when the run starts";
    finishTool();
    EXPECT_EQ(pane->statusLine()->text(), "Menu bar layout positions were reset.");
}

TEST_F(ToolsPaneTest, AChosenLanguageIsStoredAndFromThenOnTheNoteOffersTheRelaunch) {
    showPane();
    EXPECT_FALSE(pane->relaunchNote()->isVisible());
    // The picker has no meta-object of its own: it is found by its name.
    auto* picker = static_cast<ZelPicker*>(pane->findChild<QWidget*>("appLanguagePicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->button()->text().startsWith("System Default"));
    // The answer is set before the click, as the click is what opens the menu.
    menus.choose({"Deutsch"});
    picker->button()->click();
    settleWindows();
    // The pane was given en, de and Base. The menu leaves Base out, puts the system's choice first
    // and lists the languages by name, so Deutsch comes before English.
    EXPECT_THAT(test::MenuDriver::titlesShown(menus.shownMenus().front()),
                ElementsAre("System Default", "Deutsch", "English"));
    // The choice is stored as a list with one entry, not as a bare string.
    EXPECT_EQ(defaults.value("AppleLanguages"), PlistValue(PlistArray{PlistValue("de")}));
    EXPECT_TRUE(picker->button()->text().startsWith("Deutsch"));
    EXPECT_TRUE(pane->relaunchNote()->isVisible());
    menus.choose({"System Default"});
    picker->button()->click();
    settleWindows();
    // Going back to the system's language removes the key altogether; an empty list would be a
    // value and fail here.
    EXPECT_EQ(defaults.value("AppleLanguages"), std::nullopt);
    EXPECT_TRUE(pane->relaunchNote()->isVisible()) << "stays once shown";
    // Neither choice relaunches anything by itself; only the button in the note does.
    EXPECT_EQ(relaunches, 0);
    pane->findChild<QPushButton*>("relaunchNowButton")->click();
    EXPECT_EQ(relaunches, 1);
}

TEST_F(ToolsPaneTest, ReplayingTheOnboardingSetsItsFlag) {
    showPane();
    pane->replayOnboardingButton()->click();
    EXPECT_TRUE(onboardingPresented.get());
    // The second click finds the flag already true and must leave it so: the button sets it and
    // does not toggle it.
    pane->replayOnboardingButton()->click();
    EXPECT_TRUE(onboardingPresented.get());
}

}  // namespace
}  // namespace vell
