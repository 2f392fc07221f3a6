/*
 * These tests cover the application state's own window bookkeeping, with no AppWindows present to
 * make real windows. What the state asks for arrives as identifiers in the fixture's `requested`
 * and `dismissed` lists. The set in openWindows ties the cases together: it decides whether
 * opening asks for a window or only activates the application, and a window in it counts as
 * visible interface. Activation is delayed on the simulated clock, so the policy checks depend on
 * how far time was advanced.
 */
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Window = ZelWindowIdentifier;
using namespace std::chrono_literals;

class AppStateWindowsTest : public test::AppStateTest {};

TEST_F(AppStateWindowsTest, OpeningAddsAsksAndActivatesAfterAPauseAndAnOpenWindowIsOnlyActivated) {
    appState->openWindow(Window::settings);
    settle();
    EXPECT_THAT(appState->openWindows.get(), ElementsAre(Window::settings));
    EXPECT_THAT(requested, ElementsAre(Window::settings));
    EXPECT_EQ(policy(), ActivationPolicy::accessory) << "not before the pause";
    // The pause is 100 ms: still accessory at 99, regular one millisecond later.
    time.advance(99ms);
    settle();
    EXPECT_EQ(policy(), ActivationPolicy::accessory);
    time.advance(1ms);
    settle();
    EXPECT_EQ(policy(), ActivationPolicy::regular);
    EXPECT_EQ(world.frontmost(), vellPid());

    // Put back by hand so that the second opening has a visible effect. Time is not advanced after
    // it, which shows that this path has no pause.
    platform.workspace().setActivationPolicy(ActivationPolicy::accessory);
    appState->openWindow(Window::settings);
    settle();
    EXPECT_THAT(requested, ElementsAre(Window::settings)) << "an open window is not asked for again";
    EXPECT_EQ(policy(), ActivationPolicy::regular) << "but the application is activated at once";
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG Opening window with id: SettingsWindow",
                                                   "DEBUG Window SettingsWindow already open, activating existing window"));
}

TEST_F(AppStateWindowsTest, DismissingRemovesAndClosesButLeavesThePolicy) {
    appState->openWindow(Window::permissions);
    time.advance(100ms);
    settle();
    // Drops the lines logged by the opening, leaving only those of the dismissal for the check
    // below.
    lines.sinceLastLook();

    appState->dismissWindow(Window::permissions);
    settle();
    EXPECT_THAT(appState->openWindows.get(), IsEmpty());
    EXPECT_THAT(dismissed, ElementsAre(Window::permissions));
    EXPECT_EQ(policy(), ActivationPolicy::regular);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG Dismissing window with id: PermissionsWindow"));
}

// Nothing is settled between the two calls and the destruction of the state, so their work, log
// lines included, is still queued when the state goes. The second that passes afterwards exceeds
// the activation pause, and the empty log shows that none of it ran.
TEST_F(AppStateWindowsTest, WindowOperationsOfAStateThatIsGoneDoNothing) {
    appState->openWindow(Window::settings);
    appState->dismissWindow(Window::permissions);
    requests.cancel();
    dismissals.cancel();
    appState.reset();
    time.advance(1s);
    settle();
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(AppStateWindowsTest, VisibleInterfaceIsAPresentedViewOrAnOpenWindow) {
    AppNavigationState& navigation = appState->navigationState();
    // A row switches one condition on and off again, so each is shown to be enough by itself and
    // the next row starts from nothing visible. The window rows write the set directly and so ask
    // for no window.
    const struct {
        const char* what;
        std::function<void(bool)> set;
    } cases[] = {
        {"settings presented", [&](bool on) { navigation.isSettingsPresented.set(on); }},
        {"search presented", [&](bool on) { navigation.isSearchPresented.set(on); }},
        {"Zel bar presented", [&](bool on) { navigation.isZelBarPresented.set(on); }},
        {"settings window open", [&](bool on) { appState->openWindows.set(on ? std::set{Window::settings} : std::set<Window>{}); }},
        {"permissions window open", [&](bool on) { appState->openWindows.set(on ? std::set{Window::permissions} : std::set<Window>{}); }},
    };
    EXPECT_FALSE(appState->hasVisibleAppUI());
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        testCase.set(true);
        EXPECT_TRUE(appState->hasVisibleAppUI());
        testCase.set(false);
        EXPECT_FALSE(appState->hasVisibleAppUI());
    }
    navigation.isAppFrontmost.set(true);
    EXPECT_FALSE(appState->hasVisibleAppUI()) << "being frontmost shows nothing of the application's own";
}

TEST_F(AppStateWindowsTest, TheOnboardingShowsUntilItWasSeen) {
    appState->showOnboardingIfNeeded();
    EXPECT_TRUE(appState->isOnboardingPresented.get());

    // Cleared by hand, so a second call that ignored the stored key would be seen setting it
    // again.
    appState->isOnboardingPresented.set(false);
    defaults.set("hasSeenOnboarding", PlistValue(true));
    appState->showOnboardingIfNeeded();
    EXPECT_FALSE(appState->isOnboardingPresented.get());
}

TEST_F(AppStateWindowsTest, ContinuingWithoutTheRequiredPermissionsShowsThePermissionsWindowAgain) {
    appState->openWindow(Window::permissions);
    time.advance(100ms);
    settle();
    // Back to accessory, so that the later change to regular can only come from
    // completeOnboarding().
    platform.workspace().setActivationPolicy(ActivationPolicy::accessory);

    appState->completeOnboarding();
    // Checked before settle(): both keys are written during the call itself, ahead of the window
    // work.
    EXPECT_EQ(defaults.boolValue("hasSeenOnboarding"), true);
    EXPECT_EQ(defaults.boolValue("hasCompletedFirstLaunch"), true);
    settle();
    EXPECT_THAT(dismissed, ElementsAre(Window::permissions));
    EXPECT_EQ(policy(), ActivationPolicy::accessory);

    // After the pause the settings window is dismissed and the permissions window asked for again.
    // Its earlier dismissal matters here, because a window still in the open set would only be
    // activated and `requested` would hold one entry instead of two.
    time.advance(100ms);
    settle();
    EXPECT_EQ(policy(), ActivationPolicy::regular);
    EXPECT_THAT(dismissed, ElementsAre(Window::permissions, Window::settings));
    EXPECT_THAT(requested, ElementsAre(Window::permissions, Window::permissions));
    EXPECT_THAT(lines.sinceLastLook(), testing::Not(testing::Contains("DEBUG Setting up app state")));
}

}  // namespace
}  // namespace vell
