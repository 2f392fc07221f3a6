/*
 * These tests run the application state's set-up on a simulated clock and check its log lines, the
 * order in which managers start, the activation policy it ends with, and how finishing the
 * onboarding triggers it. Stored values are written to the defaults before the set-up starts,
 * because it reads them on the way. Order is observed through imageCache->atSetup, a hook called
 * when the sequence reaches the image cache: what it sees was done earlier, and what is only seen
 * after finishSetups() may have come later.
 */
#include "Vell/Foundation/DisplayCache.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Window = ZelWindowIdentifier;
using namespace std::chrono_literals;

// The eleven lines of one run, in order. The first test compares them in full and the last one
// counts the front line as the mark of a run, so a changed log line in the set-up needs the same
// change here.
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

class AppStateSetupTest : public test::SetUpAppStateTest {};

TEST_F(AppStateSetupTest, TwoCallsRunTheSequenceOnceInOrderAndEachSwitchesToRegularAndBack) {
    // Both calls are started before either can finish. Each logs its own beginning and end, but
    // the sequence between them is shared, which makes 2 + 11 + 2 = 15 expected lines.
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

    ASSERT_TRUE(appState->itemManager().started());
    // Compares addresses: the item manager must have been started with this very application state
    // as its sections.
    EXPECT_EQ(&appState->itemManager().started()->sections, appState.get());
    EXPECT_TRUE(imageCache->isStarted());

    // The decision changes only after the set-up is over. Polling that still ran would have ten
    // simulated seconds to notice it.
    decide(true, true);
    time.advance(10s);
    settle();
    EXPECT_FALSE(appState->permissions().screenRecording().hasPermission()) << "the permission polling stopped";
}

TEST_F(AppStateSetupTest, TheAppearanceAndHIDEventsComeBeforeTheImageCacheAndTheRestAfterIt) {
    // Whether the appearance has been read (its stored overrides, which do not read, reported), the HID events
    // started, the presentation monitor started, and the updates and the user notifications started.
    test::CategoryLogLines appearanceLines{"MenuBarAppearanceManager"};
    // A lone '[' is an unterminated JSON array and cannot be decoded. The error logged for it is
    // the visible sign that the stored appearance was read.
    defaults.set("MenuBarAppearanceSpaceOverrides", PlistValue(PlistData{'['}));
    bool appearanceRead = false;
    const auto given = [&] {
        // sinceLastLook() hands out a line only once, so the result is latched; otherwise a second
        // call of this lambda would report the appearance as unread.
        appearanceRead = appearanceRead || !appearanceLines.sinceLastLook().empty();
        return std::vector<bool>{appearanceRead,
                                 appState->hidEventManager().isStarted(),
                                 appState->menuBarManager()->presentationMonitor().isStarted(),
                                 appState->updatesManager().isStarted(),
                                 appState->userNotificationManager().isStarted()};
    };
    EXPECT_THAT(given(), Each(false)) << "nothing is started before the set-up";
    std::vector<bool> givenAtImageCache;
    imageCache->atSetup = [&] { givenAtImageCache = given(); };
    // Disabled beforehand so that the closing checks, a count of 0 and isEnabled(), show the
    // set-up enabling the events and not merely finding them enabled.
    appState->hidEventManager().disable();

    const TaskHandle<void> setup = startSetup();
    finishSetups();

    EXPECT_THAT(givenAtImageCache, ElementsAre(true, true, false, false, false));
    EXPECT_THAT(given(), Each(true));
    EXPECT_EQ(appState->hidEventManager().disableCount(), 0);
    EXPECT_TRUE(appState->hidEventManager().isEnabled()) << "the HID events are enabled";
}

TEST_F(AppStateSetupTest, TheStoredAppearanceIsRead) {
    test::CategoryLogLines appearanceLines{"MenuBarAppearanceManager"};
    defaults.set("MenuBarAppearanceSpaceOverrides", PlistValue(PlistData{'['}));
    const TaskHandle<void> setup = startSetup();
    finishSetups();
    EXPECT_THAT(appearanceLines.sinceLastLook(),
                ElementsAre("ERROR Error decoding per-Space appearance overrides: the data is not valid JSON"));
}

// The spacers' items stand in the simulated Mac's bar, by their autosave names.
TEST_F(AppStateSetupTest, TheStoredSpacersAreLoadedAndGetTheirItemsAfterTheImageCache) {
    // The id comes back as the end of the status item's autosave name and the width as the item's
    // length, 24.
    const std::string stored = R"([{"id":"0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10","width":24}])";
    defaults.set("MenuBarSpacers", PlistValue(PlistData(stored.begin(), stored.end())));
    const auto spacerItem = [this]() -> const sim::StatusItem* {
        for (const sim::StatusItem& item : world.statusItems()) {
            if (item.autosaveName == "Vell.Spacer.0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10") return &item;
        }
        return nullptr;
    };
    // Starts as true, the opposite of what is expected, so the test also fails if the hook is
    // never called.
    bool madeAtImageCache = true;
    imageCache->atSetup = [&] { madeAtImageCache = spacerItem() != nullptr; };

    const TaskHandle<void> setup = startSetup();
    finishSetups();

    EXPECT_FALSE(madeAtImageCache);
    const sim::StatusItem* item = spacerItem();
    ASSERT_NE(item, nullptr) << "loaded, then synced";
    EXPECT_EQ(item->length, 24);
    EXPECT_EQ(appState->spacerManager()->spacers.get().size(), 1u);
}

TEST_F(AppStateSetupTest, SpacersThatDoNotReadLeaveNoItemAndTheSetUpGoesOn) {
    test::CategoryLogLines spacerLines{"MenuBarSpacerManager"};
    // The same undecodable byte as for the appearance: the error is logged, no spacer is applied,
    // and the last log line is still the one that ends a set-up.
    defaults.set("MenuBarSpacers", PlistValue(PlistData{'['}));
    const TaskHandle<void> setup = startSetup();
    finishSetups();
    EXPECT_THAT(spacerLines.sinceLastLook(), ElementsAre("ERROR Error decoding spacers: the data is not valid JSON"));
    EXPECT_TRUE(appState->spacerManager()->applied.get().empty());
    EXPECT_EQ(lines.sinceLastLook().back(), "DEBUG Finished setting up app state");
}

// The first set-up is finished beforehand, so the second call has no sequence left to run and only
// its policy switch takes time: unfinished at 49 ms, finished at 50 ms.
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
        // The cache is shared by the whole process and guarded by its lock. The block releases the
        // lock before the set-up starts, since the hook below takes it again.
        const std::lock_guard lock(cache.lock);
        // Both maps get an entry for the same display, which tells forgetting the heights apart
        // from clearing the whole cache.
        cache.menuBarHeights[builtIn] = 37;
        cache.menuFrames[builtIn] = makeRect(0, 0, 100, 24);
    }
    defaults.set("DiagnosticLogMaxSizeMB", PlistValue(std::int64_t{7}));
    // Read at the step after the forgetting: anything running later may read the bar and learn its height again.
    bool heightKnown = true;
    bool frameKnown = false;
    imageCache->atSetup = [&] {
        const std::lock_guard lock(cache.lock);
        heightKnown = cache.menuBarHeights.contains(builtIn);
        frameKnown = cache.menuFrames.contains(builtIn);
    };
    const TaskHandle<void> setup = startSetup();
    finishSetups();
    EXPECT_FALSE(heightKnown);
    EXPECT_TRUE(frameKnown);
    EXPECT_FALSE(logger->isEnabled());
    // The expected policy is read from the same defaults, so the size of 7 set above counts
    // although logging is off.
    EXPECT_EQ(logger->rotationPolicy(), AdvancedSettings::readDiagnosticLogSettings(defaults))
        << "the policy is stored all the same";
}

TEST_F(AppStateSetupTest, TheDiagnosticLogIsTurnedOnWhenAskedFor) {
    defaults.set("EnableDiagnosticLogging", PlistValue(true));
    const TaskHandle<void> setup = startSetup();
    finishSetups();
    EXPECT_TRUE(logger->isEnabled());
}

// With the required permissions present, completeOnboarding() runs the set-up and then opens the
// settings window. The second call finds that window open and the sequence already run, so neither
// the request nor the sequence appears twice.
TEST_F(AppStateSetupTest, ContinuingWithTheRequiredPermissionsSetsUpOnceAndOpensTheSettings) {
    appState->completeOnboarding();
    finishSetups();
    EXPECT_THAT(requested, ElementsAre(Window::settings));
    EXPECT_EQ(policy(), ActivationPolicy::regular) << "the window's activation comes after the set-up's switch";
    EXPECT_EQ(defaults.boolValue("hasCompletedFirstLaunch"), true);

    appState->completeOnboarding();
    finishSetups();
    EXPECT_THAT(requested, ElementsAre(Window::settings)) << "the open window is only activated";
    // Collects the opening line of the sequence; one entry after two calls means one run.
    std::vector<std::string> sequences;
    for (const std::string& line : lines.sinceLastLook()) {
        if (line == kSequence.front()) sequences.push_back(line);
    }
    EXPECT_EQ(sequences.size(), 1u);
}

}  // namespace
}  // namespace vell
