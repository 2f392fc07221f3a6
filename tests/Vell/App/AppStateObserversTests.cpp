/*
 * Changes the simulated Mac from outside and checks how the set-up application state follows:
 * Space switches, clicks, dragging, the settings window, the front application and the displays.
 * Several of these reactions are delayed or merged, so the tests move a simulated clock to just
 * before and exactly onto a deadline and call settle() to run what has come due. The fixtures
 * build on each other: the first ends with the set-up sequence, the next goes past the first image
 * refill, and the last adds helpers for display changes. Log lines are consumed by reading them,
 * so each look covers what happened since the previous one.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/Events/EventSystem.h"
#include "tests/Vell/App/AppStateFixture.h"
#include "tests/Vell/App/Support/RecordingUpdater.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// The image cache's refill without the screen-recording permission, which these tests never grant: one line
// per refill.
constexpr std::string_view kRefill = "DEBUG updateCacheWithoutChecks: no screen recording permission, aborting";

// The application state just after its set-up sequence, with an updater that only counts its starts.
class ObservedAppStateTest : public test::SetUpAppStateTest {
protected:
    // The factory has to be in place before the set-up starts, so that an updater made from then
    // on is the recording one. The final looks throw away the lines of the set-up itself.
    ObservedAppStateTest() {
        appState->updatesManager().setUpdaterFactory([this](SoftwareUpdaterDelegate&) {
            auto made = std::make_unique<test::RecordingUpdater>();
            // Ownership goes to the factory's caller; the fixture keeps a plain pointer for
            // reading and resetting the count of starts.
            updater = made.get();
            return made;
        });
        setup = startSetup();
        awaitSetupSequence();
        lines.sinceLastLook();
        imageLines.sinceLastLook();
    }

    // Counts the refills since the last call and uses up the lines, so a second call right after
    // it gives 0. Tests also call it just to discard earlier refills.
    std::size_t refills() {
        const auto seen = imageLines.sinceLastLook();
        return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), kRefill));
    }

    test::CategoryLogLines imageLines{"MenuBarItemImageCache"};
    test::RecordingUpdater* updater = nullptr;
    TaskHandle<void> setup;
};

TEST_F(ObservedAppStateTest, TheFirstFillComesOneSecondAfterTheSetUp) {
    // One millisecond short of the second nothing may happen; the next one completes it.
    time.advance(999ms);
    settle();
    EXPECT_EQ(refills(), 0u);
    time.advance(1ms);
    settle();
    EXPECT_EQ(refills(), 1u);
    time.advance(10s);
    settle();
    EXPECT_EQ(refills(), 0u) << "once";
}

// Past the first fill. The settings window is one the test lists with the application and shows or hides.
class AppStateObserversTest : public ObservedAppStateTest {
protected:
    // The base fixture leaves the clock before the first fill. This second makes it happen, and
    // its lines are dropped so that they are not counted in a test.
    AppStateObserversTest() {
        time.advance(1s);
        settle();
        lines.sinceLastLook();
        refills();
    }
    // The window list belongs to the shared application, so it is emptied rather than left holding
    // this test's window.
    ~AppStateObserversTest() override { Application::shared().windows.set({}); }

    // The window is listed on the first call and reused afterwards. The 100 ms let the visibility
    // change pass the delay within which flickers are merged.
    void showSettingsWindow(bool visible) {
        if (Application::shared().windows.get().empty()) Application::shared().windows.set({settingsWindow});
        settingsWindow->isVisible.set(visible);
        time.advance(100ms);
        settle();
    }
    // The person presses the left button over another application.
    void pressElsewhere() {
        // The event is addressed to the other process, so it is a click outside Vell.
        platform.events().post(Event::mouse(EventType::leftMouseDown, {600, 600}, MouseButton::left),
                               EventTapLocation::process(other));
        settle();
    }

    const std::shared_ptr<AppWindow> settingsWindow = std::make_shared<AppWindow>("SettingsWindow");
    const sim::Pid other = launch("com.example.other");
};

TEST_F(AppStateObserversTest, TheActiveSpaceFollowsTheSpaceSwitches) {
    const SpaceID first = world.activeSpace();
    const SpaceID ordinary = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    const SpaceID fullScreen = world.addSpace(builtIn, sim::SpaceKind::fullScreen);
    EXPECT_EQ(appState->activeSpace.get(), (SpaceInfo{first, false}));
    // Covers an ordinary Space, a full-screen one and the return to the first, so the full-screen
    // flag has to go on and off again.
    for (const SpaceInfo expected : {SpaceInfo{ordinary, false}, SpaceInfo{fullScreen, true}, SpaceInfo{first, false}}) {
        world.switchSpace(builtIn, expected.spaceID);
        settle();
        EXPECT_EQ(appState->activeSpace.get(), expected);
    }
}

// A read of the active Space that fails answers Space 0: it shows when each click is looked at. The application's
// own handling of clicks, which reads the Space too, is off.
TEST_F(AppStateObserversTest, ClicksAreLookedAtAtMostOnceEveryHundredFiftyMillisecondsAndAgainATenthLater) {
    appState->hidEventManager().disable();
    const SpaceID space = world.activeSpace();
    const ContinuousInstant start = time.continuousNow();
    std::vector<std::pair<Duration, SpaceID>> seen;
    // Records each change with its distance from the start. The subscription is held in a variable
    // so that it lasts for the whole test.
    const Subscription recording = appState->activeSpace.observe([&](const SpaceInfo& info) {
        seen.emplace_back(time.continuousNow() - start, info.spaceID);
    });

    failNext("windowServer.activeSpace", 1000);
    pressElsewhere();
    time.advance(50ms);
    pressElsewhere();
    time.advance(50ms);
    settle();
    // Armed only after the look at 100 ms, so that the failure falls to the look at 150 ms.
    failNext("windowServer.activeSpace", 1000);
    time.advance(50ms);
    settle();
    time.advance(100ms);
    settle();

    // The press at 0 ms is looked at immediately, fails and gives Space 0; the second look at 100
    // ms reads the real Space. The press at 50 ms comes too soon after the first, so it waits
    // until 150 ms, fails as well, and is followed by its own second look at 250 ms.
    EXPECT_THAT(seen, ElementsAre(std::pair{Duration(0ms), SpaceID{0}}, std::pair{Duration(100ms), space},
                                  std::pair{Duration(150ms), SpaceID{0}}, std::pair{Duration(250ms), space}));
}

TEST_F(AppStateObserversTest, TheDragFlagIsMirrored) {
    for (const bool dragging : {true, false}) {
        appState->hidEventManager().isDraggingMenuBarItem.set(dragging);
        settle();
        EXPECT_EQ(appState->isDraggingMenuBarItem.get(), dragging);
    }
}

TEST_F(AppStateObserversTest, ShowingTheSettingsWindowAsksForTheUpdateConsentUntilItIsGiven) {
    // A refused consent is treated like a missing one: the question comes up again and the updater
    // stays off. Once consent is given the updater starts, and the onboarding appears unless it
    // was seen.
    const struct {
        const char* what;
        std::optional<bool> consent;
        std::optional<bool> seenOnboarding;
        bool asksConsent;
        int updaterStarts;
        bool showsOnboarding;
    } cases[] = {
        {"no consent yet", std::nullopt, std::nullopt, true, 0, false},
        {"consent refused", false, std::nullopt, true, 0, false},
        {"consent given", true, std::nullopt, false, 1, true},
        {"consent given, onboarding seen", true, true, false, 1, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // An empty value removes the key, which is different from storing false.
        const auto store = [&](const char* key, std::optional<bool> value) {
            if (value) {
                defaults.set(key, PlistValue(*value));
            } else {
                defaults.remove(key);
            }
        };
        store("hasSeenUpdateConsent", testCase.consent);
        store("hasSeenOnboarding", testCase.seenOnboarding);
        // The flags and the count would otherwise carry over from the case before.
        appState->isUpdateConsentPresented.set(false);
        appState->isOnboardingPresented.set(false);
        appState->updatesManager().hasStartedUpdater.set(false);
        updater->starts = 0;

        showSettingsWindow(true);

        EXPECT_TRUE(appState->navigationState().isSettingsPresented.get());
        EXPECT_TRUE(appState->openWindows.get().contains(ZelWindowIdentifier::settings));
        EXPECT_EQ(appState->isUpdateConsentPresented.get(), testCase.asksConsent);
        EXPECT_EQ(updater->starts, testCase.updaterStarts);
        EXPECT_EQ(appState->isOnboardingPresented.get(), testCase.showsOnboarding);
        // Hidden again so that the next case's showing is a real change.
        showSettingsWindow(false);
    }
}

TEST_F(AppStateObserversTest, ClosingTheSettingsWindowHandsTheFrontBackAsAnAccessory) {
    showSettingsWindow(true);
    // Vell must be in front first, or there would be nothing to hand back when the window closes.
    appState->activate(ActivationPolicy::regular);
    settle();
    ASSERT_EQ(world.frontmost(), vellPid());

    showSettingsWindow(false);

    EXPECT_FALSE(appState->navigationState().isSettingsPresented.get());
    EXPECT_FALSE(appState->openWindows.get().contains(ZelWindowIdentifier::settings));
    EXPECT_EQ(policy(), ActivationPolicy::accessory);
    EXPECT_NE(world.frontmost(), vellPid());
}

TEST_F(AppStateObserversTest, VisibilityFlickersWithinATenthOfASecondShowOnlyTheLatest) {
    showSettingsWindow(true);
    // Both changes happen without the clock moving, so when the 100 ms are over just the final
    // value, shown, is acted on.
    settingsWindow->isVisible.set(false);
    settingsWindow->isVisible.set(true);
    time.advance(100ms);
    settle();
    EXPECT_TRUE(appState->navigationState().isSettingsPresented.get());
    EXPECT_EQ(policy(), ActivationPolicy::accessory) << "never closed";
}

// The window the observer follows ends while it is shown: the settings count as closed, as after a hide.
TEST_F(AppStateObserversTest, ASettingsWindowReleasedWhileShownCountsAsClosed) {
    // A window of the test's own is used, because the fixture's member would keep the other one
    // alive.
    auto window = std::make_shared<AppWindow>("SettingsWindow");
    Application::shared().windows.set({window});
    window->isVisible.set(true);
    time.advance(100ms);
    settle();
    ASSERT_TRUE(appState->navigationState().isSettingsPresented.get());

    // The list and the local variable each hold a share of the window. Both must go for it to be
    // destroyed, and it is never set to hidden.
    Application::shared().windows.set({});
    window.reset();
    time.advance(100ms);
    settle();

    EXPECT_FALSE(appState->navigationState().isSettingsPresented.get());
    EXPECT_FALSE(appState->openWindows.get().contains(ZelWindowIdentifier::settings));
    EXPECT_EQ(policy(), ActivationPolicy::accessory);
}

TEST_F(AppStateObserversTest, EachReturnToTheFrontWithTheSettingsWindowOpenRefreshesThePictures) {
    showSettingsWindow(true);
    appState->activate(ActivationPolicy::regular);
    settle();
    EXPECT_TRUE(appState->navigationState().isAppFrontmost.get());
    EXPECT_EQ(refills(), 1u) << "frontmost with the window shown";

    // No time passes, so that no other refresh comes due.
    for (int round = 0; round < 2; ++round) {
        // Each round starts with Vell in front: leaving must cause no refill, and coming back
        // exactly one.
        world.activate(other);
        settle();
        EXPECT_FALSE(appState->navigationState().isAppFrontmost.get());
        EXPECT_EQ(refills(), 0u) << "switching away";
        world.activate(vellPid());
        settle();
        EXPECT_EQ(refills(), 1u) << "back in front";
    }
}

class ScreenObserverTest : public AppStateObserversTest {
protected:
    // Keeps the INFO lines and drops the rest. Lines of other levels are used up too, so a later
    // look will not find them.
    std::vector<std::string> infoLines() {
        std::vector<std::string> info;
        for (std::string& line : lines.sinceLastLook()) {
            if (line.starts_with("INFO ")) info.push_back(std::move(line));
        }
        return info;
    }
    // Long enough for the handling of a change to run to its end.
    void handle() {
        time.advance(5s);
        settle();
    }
};

TEST_F(ScreenObserverTest, ABurstOfChangesIsHandledOnceHalfASecondAfterTheLast) {
    world.attachDisplay(plainDisplay());
    settle();
    time.advance(300ms);
    world.attachDisplay(plainDisplay());
    settle();
    // The second display restarts the wait. The first alone would be due 500 ms after its arrival,
    // but at 300 + 499 = 799 ms nothing has been logged; the handling comes at 800 ms, once for
    // both.
    time.advance(499ms);
    settle();
    EXPECT_THAT(infoLines(), IsEmpty());
    time.advance(1ms);
    settle();
    EXPECT_THAT(infoLines(), ElementsAre("INFO Display connected: refresh item cache",
                                         "INFO Item cache refreshed after display connect"));
    handle();
    EXPECT_THAT(infoLines(), IsEmpty());
    // The built-in screen and the two attached ones.
    EXPECT_EQ(appState->lastKnownScreenCount.get(), 3);
}

TEST_F(ScreenObserverTest, ADisplayUnpluggedAndPluggedBackIsHandledAsADisconnectThenAConnect) {
    const DisplayID second = world.attachDisplay(plainDisplay());
    handle();
    ASSERT_EQ(appState->lastKnownScreenCount.get(), 2);
    // Drops the lines about attaching the second display, which is preparation here.
    infoLines();

    world.detachDisplay(second);
    // Two seconds exceed the half-second wait, so the disconnect is handled by itself. The count
    // goes from 2 to 1 and back; a quicker return would leave it unchanged when it is looked at.
    time.advance(2s);
    world.attachDisplay(plainDisplay());
    handle();

    EXPECT_THAT(infoLines(), ElementsAre("INFO Display disconnected: refresh item cache + cleanup image cache",
                                         "INFO Cache refresh complete after display disconnect",
                                         "INFO Display connected: refresh item cache",
                                         "INFO Item cache refreshed after display connect"));
    EXPECT_EQ(appState->lastKnownScreenCount.get(), 2);
}

TEST_F(ScreenObserverTest, AChangeThatKeepsTheNumberOfScreensDoesNothing) {
    const DisplayID second = world.attachDisplay(plainDisplay());
    handle();
    infoLines();
    // Refills caused by attaching the display are discarded, so the zero below is about the
    // mirroring alone.
    refills();

    // Mirroring changes the arrangement of the displays while the known count stays at 2, so
    // neither the connect nor the disconnect handling may run.
    world.setMirror(second, builtIn);
    handle();

    EXPECT_THAT(infoLines(), IsEmpty());
    EXPECT_EQ(refills(), 0u);
    EXPECT_EQ(appState->lastKnownScreenCount.get(), 2);
}

}  // namespace
}  // namespace vell
