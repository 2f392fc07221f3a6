/*
 * These tests check what the settings window reads and changes about updates: the channels on
 * offer, the chosen one, and the two answers to the update consent. The channel test varies the
 * system version and the stored keys under one source object and compares labels and index. The
 * consent tests start from a presented question and check the flags of the application state, the
 * stored answer and what the recording updater was told. Both answers also lead on to the
 * onboarding tour if it was never seen.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/App/AppUpdateSettingsSource.h"
#include "Vell/UI/Settings/UpdateConsentActions.h"
#include "tests/Vell/App/AppStateFixture.h"
#include "tests/Vell/App/Support/RecordingUpdater.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;

// The settings window's view of the application state's updates manager, its updater one that only counts, on a
// Mac of the test's system version.
class AppUpdateSettingsSourceTest : public AppStateTest {
protected:
    AppUpdateSettingsSourceTest() {
        // The factory is installed before start(). It must have run by the end of this
        // constructor, since the tests use `updater` without a null check. Ownership goes to the
        // caller of the factory; the pointer kept here only borrows.
        manager().setUpdaterFactory([this](SoftwareUpdaterDelegate&) {
            auto made = std::make_unique<RecordingUpdater>();
            updater = made.get();
            return made;
        });
        manager().start();
    }
    UpdatesManager& manager() { return appState->updatesManager(); }
    std::optional<bool> consentStored() const { return defaults.boolValue("hasSeenUpdateConsent"); }

    RecordingUpdater* updater = nullptr;
    // Declared before `consent`, which is constructed from it.
    AppUpdateSettingsSource source{appState->updatesManager(), platform.host()};
    const UpdateConsentActions consent{*appState, defaults, source};
};

TEST_F(AppUpdateSettingsSourceTest, TheChannelsAndTheChosenOneFollowTheStoredKeysAndTheSystemsMajorVersion) {
    // `chosen` is an index into `labels`. With no channel stored, the beta flag decides between 0
    // and 1. A stored channel outranks the flag, so "stable" with beta allowed gives 0. A stored
    // "alpha" gives 2 on 27.0 but falls back to 1 on 26.0, where only two labels exist.
    const struct {
        const char* system;
        std::optional<const char*> stored;
        std::optional<bool> allowsBeta;
        std::vector<std::string> labels;
        std::size_t chosen;
    } cases[] = {
        {"26.0", {}, {}, {"Stable", "Beta"}, 0},
        {"26.0", {}, true, {"Stable", "Beta"}, 1},
        {"26.0", "alpha", {}, {"Stable", "Beta"}, 1},
        {"27.0", "alpha", {}, {"Stable", "Beta", "Alpha"}, 2},
        {"27.0", "stable", true, {"Stable", "Beta", "Alpha"}, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.system) + " " + each.stored.value_or("(none)"));
        world.setSystemVersion(each.system);
        // Both keys are removed first, as a row without a value would otherwise inherit the
        // previous row's.
        defaults.remove("UpdateChannel");
        defaults.remove("AllowsBetaUpdates");
        if (each.stored) defaults.set("UpdateChannel", PlistValue(std::string(*each.stored)));
        if (each.allowsBeta) defaults.set("AllowsBetaUpdates", PlistValue(*each.allowsBeta));
        EXPECT_EQ(source.channelLabels(), each.labels);
        EXPECT_EQ(source.currentChannel(), each.chosen);
    }
    world.setSystemVersion("26.0");
    defaults.set("UpdateChannel", PlistValue(std::string("alpha")));
    EXPECT_EQ(source.currentChannel(), 1u);
    EXPECT_EQ(defaults.stringValue("UpdateChannel"), "alpha") << "read as beta, kept as stored";

    // Choosing writes two keys that have to agree: the channel's name, and a beta flag that is
    // false for stable and true for beta. Index 2 is out of range on 26.0 and leaves both as they
    // were.
    source.chooseChannel(0);
    EXPECT_EQ(defaults.stringValue("UpdateChannel"), "stable");
    EXPECT_EQ(defaults.boolValue("AllowsBetaUpdates"), false);
    source.chooseChannel(1);
    EXPECT_EQ(defaults.stringValue("UpdateChannel"), "beta");
    EXPECT_EQ(defaults.boolValue("AllowsBetaUpdates"), true);
    source.chooseChannel(2);
    EXPECT_EQ(defaults.stringValue("UpdateChannel"), "beta") << "no third channel on 26";
    settle();
    EXPECT_EQ(updater->backgroundChecks, 0) << "the updater never started";
}

TEST_F(AppUpdateSettingsSourceTest, EnablingTurnsChecksOnDownloadsAsAskedAndStartsTheUpdaterOnceThenTheTour) {
    appState->updateConsentPresented().set(true);
    // Starts as true so that enable(false) is seen turning downloads off.
    updater->downloadsAutomatically = true;
    consent.enable(false);
    EXPECT_FALSE(appState->updateConsentPresented().get());
    EXPECT_EQ(consentStored(), true);
    EXPECT_TRUE(updater->checksAutomatically);
    EXPECT_FALSE(updater->downloadsAutomatically);
    EXPECT_EQ(updater->starts, 1);
    EXPECT_TRUE(appState->onboardingPresented().get()) << "the tour was never seen";

    // The flag is cleared and the tour stored as seen, so the second enable() must leave it
    // hidden. It changes the download choice but does not start the updater again.
    appState->onboardingPresented().set(false);
    defaults.set("hasSeenOnboarding", PlistValue(true));
    consent.enable(true);
    EXPECT_TRUE(updater->downloadsAutomatically);
    EXPECT_EQ(updater->starts, 1) << "started once";
    EXPECT_FALSE(appState->onboardingPresented().get());
}

TEST_F(AppUpdateSettingsSourceTest, DisablingTurnsChecksOffLeavesDownloadsAndTheUpdaterAlone) {
    appState->updateConsentPresented().set(true);
    // Both begin as true: disabling has to clear the checks and leave the downloads, and it must
    // not start the updater.
    updater->checksAutomatically = true;
    updater->downloadsAutomatically = true;
    consent.disable();
    EXPECT_FALSE(appState->updateConsentPresented().get());
    EXPECT_EQ(consentStored(), true);
    EXPECT_FALSE(updater->checksAutomatically);
    EXPECT_TRUE(updater->downloadsAutomatically);
    EXPECT_EQ(updater->starts, 0);
    EXPECT_TRUE(appState->onboardingPresented().get());
}

}  // namespace
}  // namespace vell::test
