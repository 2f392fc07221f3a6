#include "Vell/Foundation/DisplayCache.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Window = ZelWindowIdentifier;
using namespace std::chrono_literals;

const std::vector<std::string> kSequence = {
    "DEBUG setupTask: starting AppState setup sequence",
    "DEBUG setupTask: permissions state = hasRequired, accessibility = true, screenRecording = false",
    "DEBUG setupTask: settings and menuBarManager setup complete",
    "DEBUG setupTask: starting Pellis XPC connection",
    "DEBUG setupTask: Pellis XPC connection started",
    "DEBUG setupTask: Corvin XPC start kicked off",
    "DEBUG setupTask: starting itemManager setup",
    "DEBUG setupTask: itemManager setup scheduled, invalidating menuBarHeightCache",
    "DEBUG setupTask: starting imageCache setup",
    "DEBUG setupTask: imageCache setup complete",
    "DEBUG setupTask: AppState setup sequence complete",
};

class AppStateSetupTest : public test::AppStateTest {
protected:
    // Accessibility granted, found by the permissions' polling.
    AppStateSetupTest() {
        decide(true, false);
        time.advance(Permission::kPollInterval);
        settle();
    }

    // Starts a set-up as the application delegate does, and lets it run as far as it goes without time passing.
    TaskHandle<void> startSetup() {
        auto handle = startTask(loop, appState->performSetup());
        settle();
        return handle;
    }
    // Lets the set-ups run to their end. The service start answers from another thread, so the set-up is awaited
    // in real time before virtual time moves: otherwise a slow answer lets window activations overtake it.
    void finishSetups() {
        ASSERT_TRUE(test::runUntil(loop, [this] { return appState->itemManager().appState.get() != nullptr; }));
        time.advance(1s);
        settle();
    }
};

TEST_F(AppStateSetupTest, TwoCallsRunTheSequenceOnceInOrderAndEachSwitchesToRegularAndBack) {
    const TaskHandle<void> first = startTask(loop, appState->performSetup());
    const TaskHandle<void> second = startTask(loop, appState->performSetup());
    finishSetups();
    ASSERT_TRUE(first.isFinished());
    ASSERT_TRUE(second.isFinished());

    std::vector<std::string> expected = {"DEBUG Setting up app state", "DEBUG Setting up app state"};
    expected.insert(expected.end(), kSequence.begin(), kSequence.end());
    expected.insert(expected.end(), {"DEBUG Finished setting up app state", "DEBUG Finished setting up app state"});
    EXPECT_THAT(lines.sinceLastLook(), ElementsAreArray(expected));
    EXPECT_EQ(policy(), ActivationPolicy::accessory);

    EXPECT_TRUE(appState->menuBarManager()->layoutEditorPanel().hasAppState()) << "the back-references are set";
    EXPECT_EQ(appState->itemManager().appState.get(), appState.get());
    EXPECT_TRUE(imageCache->hasAppState());

    decide(true, true);
    time.advance(10s);
    settle();
    EXPECT_FALSE(appState->permissions().screenRecording().hasPermission()) << "the permission polling stopped";
}

TEST_F(AppStateSetupTest, EachCallEndsAccessoryFiftyMillisecondsAfterARegularPolicy) {
    const TaskHandle<void> setup = startSetup();
    finishSetups();
    appState->openWindow(Window::settings);
    time.advance(100ms);
    settle();
    ASSERT_EQ(policy(), ActivationPolicy::regular);

    const TaskHandle<void> again = startSetup();
    EXPECT_EQ(policy(), ActivationPolicy::regular);
    time.advance(49ms);
    settle();
    EXPECT_FALSE(again.isFinished());
    time.advance(1ms);
    settle();
    EXPECT_TRUE(again.isFinished());
    EXPECT_EQ(policy(), ActivationPolicy::accessory) << "also after a window was opened regular";
}

TEST_F(AppStateSetupTest, OnlyTheMenuBarHeightsAreForgottenAndTheLogStaysOffUnlessAskedFor) {
    auto& cache = ScreenGeometry::DisplayCache::shared();
    {
        const std::lock_guard lock(cache.lock);
        cache.menuBarHeights[builtIn] = 37;
        cache.menuFrames[builtIn] = makeRect(0, 0, 100, 24);
    }
    defaults.set("DiagnosticLogMaxSizeMB", PlistValue(std::int64_t{7}));
    const TaskHandle<void> setup = startSetup();
    finishSetups();
    {
        const std::lock_guard lock(cache.lock);
        EXPECT_FALSE(cache.menuBarHeights.contains(builtIn));
        EXPECT_TRUE(cache.menuFrames.contains(builtIn));
    }
    EXPECT_FALSE(logger->isEnabled());
    EXPECT_EQ(logger->rotationPolicy(), AdvancedSettings::readDiagnosticLogSettings(defaults))
        << "the policy is stored all the same";
}

TEST_F(AppStateSetupTest, TheDiagnosticLogIsTurnedOnWhenAskedFor) {
    defaults.set("EnableDiagnosticLogging", PlistValue(true));
    const TaskHandle<void> setup = startSetup();
    finishSetups();
    EXPECT_TRUE(logger->isEnabled());
}

TEST_F(AppStateSetupTest, ContinuingWithTheRequiredPermissionsSetsUpOnceAndOpensTheSettings) {
    appState->completeOnboarding();
    finishSetups();
    EXPECT_THAT(requested, ElementsAre(Window::settings));
    EXPECT_EQ(policy(), ActivationPolicy::regular) << "the window's activation comes after the set-up's switch";
    EXPECT_EQ(defaults.boolValue("hasCompletedFirstLaunch"), true);

    appState->completeOnboarding();
    finishSetups();
    EXPECT_THAT(requested, ElementsAre(Window::settings)) << "the open window is only activated";
    std::vector<std::string> sequences;
    for (const std::string& line : lines.sinceLastLook()) {
        if (line == kSequence.front()) sequences.push_back(line);
    }
    EXPECT_EQ(sequences.size(), 1u);
}

}  // namespace
}  // namespace vell
