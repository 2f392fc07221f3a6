/*
 * Drives the application delegate through its launch steps on the simulated Mac: preparing
 * settings before launch finishes, ending other instances, and choosing between set-up and the
 * permissions window. The tests share one pattern: they arrange stored defaults, processes or
 * permissions, call one delegate method, let virtual time and pending work run, then look at log
 * lines, requested windows and processes. Each look at the log takes only the lines since the look
 * before, so the order of the checks matters.
 */
#include "Shared/Lorvick/UIElement.h"
#include "Vell/App/AppDelegate.h"
#include "Vell/Foundation/TestHarness.h"
#include "Platform/AppKit/SplitView.h"
#include "Vell/Windowing/SplitViewCollapsePatch.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using Window = ZelWindowIdentifier;
using namespace std::chrono_literals;

// The application's delegate launching the application state on the simulated Mac, in a test bundle that is
// Vell's ("com.dravik.Vell"), so that other instances of it are other processes of that bundle identifier. The
// system log has no warning level: warnings reach it as errors.
class AppDelegateLaunchTest : public test::AppStateTest {
protected:
    // The messaging time-out is a static default that applicationWillFinishLaunching changes, so
    // it is set to 0 here to keep one test's value from reaching the next.
    ~AppDelegateLaunchTest() override { lorvick::UIElement::setDefaultMessagingTimeout(0); }

    // An older instance of Vell on the simulated Mac.
    sim::Pid olderInstance() { return launch("com.dravik.Vell"); }
    // What the person allowed, as the permissions' polling finds it.
    void grant(bool accessibility, bool screenRecording) {
        // The decision alone is not noticed: virtual time has to move by one polling interval, and
        // the work this wakes has to run, before the permissions show as granted.
        decide(accessibility, screenRecording);
        time.advance(Permission::kPollInterval);
        settle();
    }
    bool isRunning(sim::Pid pid) { return world.process(pid) != nullptr; }

    AppDelegate delegate{appState, {platform.workspace(), platform.windowServer(), platform.screens(), platform.distributedNotifications(), notifications, platform.host()}, &defaults};
    // Lines of the "Permissions" category are collected apart from `lines`, so each can be checked
    // without the other's lines in between.
    test::CategoryLogLines permissionLines{"Permissions"};
};

TEST_F(AppDelegateLaunchTest, TheMessagingTimeOutIsTheStoredNonNegativeNumberElseOneSecond) {
    struct Case {
        const char* name;
        std::optional<PlistValue> stored;
        float timeout;
    };
    // Only a value that is no number falls back to one second, and the text "2" counts as none.
    // Negative numbers and NaN are numbers and end as 0: -2 gives 0, while 2.5 stays 2.5.
    for (const Case& stored : {Case{"absent", std::nullopt, 1.0f}, Case{"text", PlistValue("2"), 1.0f},
                               Case{"negative", PlistValue(std::int64_t{-2}), 0.0f},
                               Case{"not a number", PlistValue(std::nan("")), 0.0f},
                               Case{"fraction", PlistValue(2.5), 2.5f}}) {
        if (stored.stored) {
            defaults.set("axMessagingTimeout", *stored.stored);
        } else {
            defaults.remove("axMessagingTimeout");
        }
        // One delegate serves all the cases, so the stored value must be read anew on each call.
        delegate.applicationWillFinishLaunching();
        EXPECT_EQ(lorvick::UIElement::defaultMessagingTimeout(), stored.timeout) << stored.name;
    }
}

// The per-display settings were made with the application state, before the migration wrote their map.
TEST_F(AppDelegateLaunchTest, ThePerDisplaySettingsTakeUpTheMigratedMapAtOnce) {
    defaults.set("UseZelBar", PlistValue(true));
    defaults.set("ZelBarLocation", PlistValue(std::int64_t{3}));
    // The empty map shows that the configuration found below comes from the launch step and was
    // not there when the settings were made.
    ASSERT_TRUE(appState->settings().displaySettings().configurations().empty());
    delegate.applicationWillFinishLaunching();
    const DisplayConfigurations configurations = appState->settings().displaySettings().configurations();
    // This has to stop the test on failure, because the lines below dereference the first entry.
    // The stored location 3 must arrive there as leftAligned.
    ASSERT_EQ(configurations.size(), 1u);
    EXPECT_TRUE(configurations.begin()->second.useZelBar);
    EXPECT_EQ(configurations.begin()->second.zelBarLocation, ZelBarLocation::leftAligned);
}

TEST_F(AppDelegateLaunchTest, LaunchingKeepsTheSettingsWindowsSidebarFromCollapsing) {
    // Qt needs an application object before the first widget is made.
    test::offscreenApplication();
    QWidget settingsWindow;
    settingsWindow.setObjectName(kSettingsWindowIdentifier);
    SplitViewItem& sidebar =
        (new SplitView(&settingsWindow))->addItem(new QWidget, SplitViewItem::Behavior::sidebar);
    delegate.applicationWillFinishLaunching();
    // The two answers differ on purpose: the item's own setting still allows collapsing, and only
    // the answer given to callers is turned to false.
    EXPECT_TRUE(sidebar.platformCanCollapse());
    EXPECT_FALSE(sidebar.canCollapse());
}

TEST_F(AppDelegateLaunchTest, OlderInstancesAreAskedToQuitAndOneStillRunningAfterThreeSecondsIsEnded) {
    const sim::Pid quitting = olderInstance();
    const sim::Pid stuck = olderInstance();
    // An unresponsive process accepts the request to quit but keeps running, which is what leads
    // to the forced end after the grace period.
    world.setUnresponsive(stuck, true);
    delegate.enforceSingleInstance();
    settle();
    EXPECT_FALSE(isRunning(quitting));
    EXPECT_TRUE(isRunning(stuck)) << "it took the request but does not act on it";
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR Another instance is already running (PID " + std::to_string(quitting) +
                                "); terminating it",
                            "ERROR Another instance is already running (PID " + std::to_string(stuck) +
                                "); terminating it"));

    // The two steps meet the limit exactly: with a grace of three seconds, the instance still runs
    // at 2999 ms and is gone at 3000 ms.
    time.advance(AppDelegate::kOtherInstanceGrace - 1ms);
    settle();
    EXPECT_TRUE(isRunning(stuck));
    time.advance(1ms);
    settle();
    EXPECT_FALSE(isRunning(stuck));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("ERROR Other instance (PID " + std::to_string(stuck) +
                                                   ") did not terminate; force-terminating"));
    // This process has the same bundle identifier as the others, so the search for instances must
    // leave it out.
    EXPECT_TRUE(isRunning(vellPid())) << "this instance stays";
}

TEST_F(AppDelegateLaunchTest, AnInstanceThatRefusesIsEndedAtOnceWithoutAFurtherLine) {
    const sim::Pid refusing = olderInstance();
    world.setUnresponsive(refusing, true);
    // Here the request itself fails, unlike in the test before, where it is taken and ignored.
    // There is then nothing to wait for, and the instance must be gone before time moves.
    failNext("workspace.requestTermination", 1000);
    delegate.enforceSingleInstance();
    settle();
    EXPECT_FALSE(isRunning(refusing));
    // Waiting out the grace period shows that no second line about forcing the end follows later.
    time.advance(AppDelegate::kOtherInstanceGrace);
    settle();
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("ERROR Another instance is already running (PID " +
                                                   std::to_string(refusing) + "); terminating it"));
}

TEST_F(AppDelegateLaunchTest, UnderTheTestHarnessNoInstanceIsEnded) {
    const sim::Pid other = olderInstance();
    setRunsUnderTestHarness(true);
    delegate.enforceSingleInstance();
    // Put back before time moves, so that the setting does not leak into other tests. The delegate
    // must therefore have decided during the call, not when the grace period ends.
    setRunsUnderTestHarness(false);
    time.advance(AppDelegate::kOtherInstanceGrace);
    settle();
    EXPECT_TRUE(isRunning(other));
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(AppDelegateLaunchTest, MissingPermissionsShowThePermissionsWindowAndRunNoSetUp) {
    // With the first launch marked as done, the permissions window can only be requested because
    // permissions are missing.
    defaults.set("hasCompletedFirstLaunch", PlistValue(true));
    delegate.applicationDidFinishLaunching();
    // The extra second gives a set-up that starts late the chance to show up in the log before its
    // absence is checked.
    time.advance(1s);
    settle();
    EXPECT_THAT(permissionLines.sinceLastLook(), ElementsAre("DEBUG Failed required permissions checks"));
    EXPECT_THAT(requested, ElementsAre(Window::permissions));
    EXPECT_THAT(lines.sinceLastLook(), Not(Contains("DEBUG Setting up app state")));
    EXPECT_TRUE(world.process(vellPid())->mainMenuHidden);
    EXPECT_EQ(policy(), ActivationPolicy::regular);
}

TEST_F(AppDelegateLaunchTest, GrantedPermissionsRunTheSetUpAndTheFirstLaunchAlsoOpensThePermissionsWindow) {
    struct Case {
        bool hasCompletedFirstLaunch;
        std::vector<Window> windows;
    };
    grant(true, true);
    for (const Case& launch : {Case{false, {Window::permissions}}, Case{true, {}}}) {
        defaults.set("hasCompletedFirstLaunch", PlistValue(launch.hasCompletedFirstLaunch));
        // Requests from the round before would otherwise count in this one. The set-up must run in
        // both rounds; only the first launch also asks for the permissions window.
        requested.clear();
        delegate.applicationDidFinishLaunching();
        settle();
        EXPECT_THAT(permissionLines.sinceLastLook(), Contains("DEBUG Passed all permissions checks"));
        EXPECT_THAT(lines.sinceLastLook(), Contains("DEBUG Setting up app state"));
        EXPECT_EQ(requested, launch.windows) << launch.hasCompletedFirstLaunch;
    }
}

TEST_F(AppDelegateLaunchTest, OnlyTheRequiredPermissionRunsTheSetUpWithItsOwnLine) {
    // Accessibility is granted and screen recording is not, so accessibility alone is enough for
    // the set-up to run.
    grant(true, false);
    defaults.set("hasCompletedFirstLaunch", PlistValue(true));
    delegate.applicationDidFinishLaunching();
    settle();
    // The exact list also rules out the line for all permissions, which the test before expects
    // when both are granted.
    EXPECT_THAT(permissionLines.sinceLastLook(),
                ElementsAre("DEBUG Passed required permissions checks", "INFO Stopping all permissions checks"))
        << "the set-up stops the polling";
    // Lacking the optional permission must not bring up the permissions window once the first
    // launch is done.
    EXPECT_THAT(requested, IsEmpty());
}

}  // namespace
}  // namespace vell
