/*
 * Checks two warnings given at launch: one for a macOS that is not supported yet, one for other
 * menu bar managers that are running. Tables of inputs and results first cover the decisions, that
 * is which prompt and which names. The fixture then shows the alerts on a simulated Mac. An alert
 * is modal and holds up the call that shows it, so a test arms the answer beforehand. The answer
 * runs inside the alert, notes what it shows and clicks a button; the effects are then read from
 * the updater, the opened URLs or the termination count.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Responder.h"
#include "Platform/PlatformBinding.h"
#include "Vell/App/ConflictingManagerDetector.h"
#include "Vell/App/MacOSCompatibilityWarning.h"
#include "Vell/App/UpdatesManager.h"
#include "Vell/App/UserNotificationManager.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/Constants.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/App/Support/RecordingUpdater.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Warning = MacOSCompatibilityWarning;

// Written out whole, version number included, so that a change in the wording or in the number put
// into it is noticed. The table test and the alert test share it.
constexpr const char* kBetaMessage27 =
    "This version of Vell is not yet compatible with macOS 27. Support is coming through the alpha and beta update "
    "channels, which carry the rewritten app. Vell can switch you to beta updates and check for a build now. If none "
    "has been published yet, it opens the preview builds on GitHub.";
constexpr const char* kPreviewMessage30 =
    "This version of Vell is not yet compatible with macOS 30. Support is coming through the alpha and beta update "
    "channels, and preview builds are available on GitHub Releases.";

TEST(MacOSCompatibilityWarningTest, ThePromptComesFrom27OnInTheVariantOfTheFlag) {
    // 26 is the last version without a prompt and 27 the first with one. The flag picks the
    // variant but does not bring up a prompt by itself: 26 gives none even with the flag set.
    const struct {
        std::int64_t major;
        bool canSubscribe;
        std::optional<Warning::Prompt> prompt;
    } cases[] = {
        {26, true, std::nullopt},
        {0, false, std::nullopt},
        {27, true, Warning::Prompt{"macOS 27 Is Not Yet Supported", kBetaMessage27, "Switch to Beta Updates",
                                   Warning::Action::subscribeToBeta}},
        {30, false, Warning::Prompt{"macOS 30 Is Not Yet Supported", kPreviewMessage30, "View Preview Builds",
                                    Warning::Action::openReleasesPage}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Warning::prompt(testCase.major, testCase.canSubscribe), testCase.prompt) << testCase.major;
    }
}

// Sets just the bundle identifier and the terminated mark. Passing nullopt gives an application
// without an identifier, which the detector has to skip.
RunningApplication application(std::optional<std::string> bundleIdentifier, bool terminated = false) {
    RunningApplication running;
    running.bundleIdentifier = std::move(bundleIdentifier);
    running.isTerminated = terminated;
    return running;
}

TEST(ConflictingManagerDetectorTest, ListedManagersAreNamedInOrderTerminatedOnesAndNearMissesSkipped) {
    // Fixes the size of the list, so adding or dropping a known manager means changing this number
    // too.
    EXPECT_EQ(ConflictingManagerDetector::knownManagers().size(), 7u);
    // Identifiers must match exactly: "zel" in lower case and a trailing space are both misses.
    // Names are not merged, so two running copies of Barbee give the name twice.
    const struct {
        std::vector<RunningApplication> running;
        std::vector<std::string> names;
    } cases[] = {
        {{}, {}},
        {{application("com.example.app"), application(std::nullopt)}, {}},
        {{application("com.sanebar.app", true)}, {}},
        {{application("com.morvane.zel"), application("com.dwarvesv.minimalbar ")}, {}},
        {{application("com.sanebar.app"), application("com.example.app"), application("com.morvane.Zel")},
         {"SaneBar", "Zel"}},
        {{application("com.HyperartFlow.Barbee"), application("com.HyperartFlow.Barbee")}, {"Barbee", "Barbee"}},
        {{application("com.dwarvesv.minimalbar"), application("com.macpaw.CleanMyMac-setapp")},
         {"Hidden Bar", "CleanMyMac Menu"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ConflictingManagerDetector::runningManagerNames(testCase.running), testCase.names)
            << testCase.running.size();
    }
    EXPECT_EQ(ConflictingManagerDetector::informativeText({"SaneBar", "Zel"}),
              "SaneBar, Zel is currently running. Running multiple menu bar managers at the same time can cause "
              "display issues and unexpected behavior. Consider quitting SaneBar, Zel before using Vell.");
}

// Records the actions that reach the end of the responder chain.
struct RecordingResponder final : Responder {
    std::vector<std::string> actions;
    // Accepts whatever arrives and reports it as handled. The name is copied into a string because
    // the view may not outlive the call.
    bool tryToPerform(std::string_view action, const MenuItem&) override {
        actions.emplace_back(action);
        return true;
    }
};

// The warnings on the simulated Mac, their alerts answered as the person would.
class LaunchWarningsTest : public sim::test::SimulatedMacTest {
protected:
    LaunchWarningsTest() {
        // The alerts are Qt widgets, which cannot be created before the Qt application exists.
        offscreenApplication();
        // The updater pointer stays null until the manager asks the factory for one, so tests can
        // read null as "no updater was made". The manager owns the object.
        updates.setUpdaterFactory([this](SoftwareUpdaterDelegate&) {
            auto made = std::make_unique<RecordingUpdater>();
            updater = made.get();
            return made;
        });
    }

    // What the next alert shows, answered with the button of that object name.
    struct Shown {
        std::string message;
        std::string information;
        std::vector<std::string> buttons;
    };
    void answerNextAlert(const char* button) {
        // Call this before the code that shows the alert. The timer of zero fires once an event
        // loop runs, which is the alert's own, at a moment when the calling test is still waiting
        // for it to close.
        QTimer::singleShot(0, [this, button] {
            QWidget* alert = QApplication::activeModalWidget();
            ASSERT_NE(alert, nullptr);
            Shown seen{alert->findChild<QLabel*>("alertMessage")->text().toStdString(),
                       alert->findChild<QLabel*>("alertInformativeText")->text().toStdString(),
                       {}};
            // The names are looked up in order and absent ones skipped, so an alert with two
            // buttons gives two titles, first button first.
            for (const char* name : {"alertButton1", "alertButton2", "alertButton3"}) {
                if (auto* found = alert->findChild<QPushButton*>(name)) seen.buttons.push_back(found->text().toStdString());
            }
            shown.push_back(std::move(seen));
            // Has to come last: the click closes the alert and lets the waiting call go on, so
            // everything must have been read and stored by then.
            alert->findChild<QPushButton*>(button)->click();
        });
    }
    // Lets a timer that was never needed run, so that it answers no later alert.
    static void dropUnusedAnswers() { QCoreApplication::processEvents(); }

    // The order of these members matters, as they are initialised from top to bottom: navigation
    // takes the defaults, notifications take navigation, and updates take notifications and the
    // constants.
    PlatformBinding binding{platform};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    // The releases page opened in the tests is this address with "/releases" added.
    const ResourceBundle bundle{{{"VellRepositoryURL", ResourceBundle::string("https://example.com/vell")}}};
    const Constants constants{bundle.bundle()};
    AppNavigationState navigation{defaults};
    UserNotificationManager notifications{{platform.userNotifications(), platform.workspace(), navigation, [] {}, [] {}}};
    UpdatesManager updates{{defaults, platform.host(), platform.workspace(), notifications, [] {}, &constants}};
    RecordingUpdater* updater = nullptr;
    std::vector<Shown> shown;
};

TEST_F(LaunchWarningsTest, NoCompatibilityAlertBefore27) {
    // No answer is armed in this test, so an alert shown by mistake would stay open waiting for a
    // click. The second call sits just below the limit and passes no updates manager.
    MacOSCompatibilityWarning::showIfNeeded(platform.host(), platform.workspace(), &updates, &constants);
    world.setSystemVersion("26.4");
    MacOSCompatibilityWarning::showIfNeeded(platform.host(), platform.workspace(), nullptr, &constants);
    dropUnusedAnswers();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(updater, nullptr);
}

TEST_F(LaunchWarningsTest, TheCompatibilityAlertSwitchesToBetaOrOpensThePreviewBuildsOrDoesNothing) {
    world.setSystemVersion("27.0");
    answerNextAlert("alertButton1");
    MacOSCompatibilityWarning::showIfNeeded(platform.host(), platform.workspace(), &updates, &constants);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "macOS 27 Is Not Yet Supported");
    EXPECT_EQ(shown[0].information, kBetaMessage27);
    EXPECT_THAT(shown[0].buttons, ElementsAre("Switch to Beta Updates", "Continue"));
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->starts, 1);
    EXPECT_TRUE(updates.isCheckingAfterCompatibilityWarning);
    EXPECT_EQ(updates.updateChannel(), UpdateChannel::beta);
    // The channel is switched within the call, but the check for a build is counted after the run
    // loop has had its turns.
    settle();
    EXPECT_EQ(updater->backgroundChecks, 1);

    world.setSystemVersion("30.1");
    answerNextAlert("alertButton1");
    // Without an updates manager there is nothing to subscribe with, so the first button leads to
    // the preview builds instead. The text says 30 for version 30.1: the major number alone
    // counts.
    MacOSCompatibilityWarning::showIfNeeded(platform.host(), platform.workspace(), nullptr, &constants);
    EXPECT_THAT(shown[1].buttons, ElementsAre("View Preview Builds", "Continue"));
    EXPECT_EQ(shown[1].information, kPreviewMessage30);
    EXPECT_THAT(world.openedURLs(), ElementsAre(::testing::Field(&sim::World::OpenedURL::url, "https://example.com/vell/releases")));

    // The second button is "Continue". It is tried on both variants, and the counts at the end
    // must be the same as before: one opened URL and one start.
    answerNextAlert("alertButton2");
    MacOSCompatibilityWarning::showIfNeeded(platform.host(), platform.workspace(), &updates, &constants);
    answerNextAlert("alertButton2");
    MacOSCompatibilityWarning::showIfNeeded(platform.host(), platform.workspace(), nullptr, &constants);
    EXPECT_EQ(shown.size(), 4u) << "shown at every launch";
    EXPECT_EQ(world.openedURLs().size(), 1u);
    EXPECT_EQ(updater->starts, 1);
}

TEST_F(LaunchWarningsTest, TheConflictAlertNamesTheRunningManagersAndItsQuitAsksForTermination) {
    int terminations = 0;
    // True tells the caller to go on launching, false that quitting was chosen. The callback takes
    // the place of the real termination, so the test can count it.
    EXPECT_TRUE(ConflictingManagerDetector::showWarningIfNeeded(platform.workspace(), [&] { ++terminations; }));
    dropUnusedAnswers();
    EXPECT_TRUE(shown.empty()) << "no listed manager runs";

    launch("com.sanebar.app");
    // An unlisted application launched between the two managers must not turn up in the text.
    launch("com.example.other");
    launch("com.morvane.Zel");
    answerNextAlert("alertButton2");
    EXPECT_FALSE(ConflictingManagerDetector::showWarningIfNeeded(platform.workspace(), [&] { ++terminations; }));
    EXPECT_EQ(terminations, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Conflicting Menu Bar Manager Detected");
    EXPECT_EQ(shown[0].information, ConflictingManagerDetector::informativeText({"SaneBar", "Zel"}));
    EXPECT_THAT(shown[0].buttons, ElementsAre("Continue Anyway", "Quit Vell"));

    // The same managers are still running, so the alert comes again. Continuing returns true and
    // leaves the count at 1.
    answerNextAlert("alertButton1");
    EXPECT_TRUE(ConflictingManagerDetector::showWarningIfNeeded(platform.workspace(), [&] { ++terminations; }));
    EXPECT_EQ(terminations, 1);
}

TEST_F(LaunchWarningsTest, ByDefaultQuitGoesThroughTheApplicationsTerminateAction) {
    RecordingResponder delegate;
    // No callback is passed in this test, so the quit is sent as an action and ends at the
    // delegate, which records it.
    Application::shared().setDelegate(&delegate);
    launch("com.HyperartFlow.Barbee");
    answerNextAlert("alertButton2");
    EXPECT_FALSE(ConflictingManagerDetector::showWarningIfNeeded(platform.workspace()));
    // The delegate is a local object and the application is shared, so the pointer is cleared
    // before the test ends. The check above does not end the test when it fails, so this line is
    // still reached.
    Application::shared().setDelegate(nullptr);
    EXPECT_THAT(delegate.actions, ElementsAre("terminate:"));
}

}  // namespace
}  // namespace vell::test
