/*
 * Checks how the update channel is read from user defaults and how the updates manager drives an
 * updater, posts notifications and asks for permission. The first test calls the channel functions
 * directly on fresh defaults; the others use the application state's manager or a second one built
 * from the same parts. A recording updater takes the place of a real one, and its counters are
 * compared with the stored defaults, the requested windows and the delivered notifications. Some
 * of the manager's work runs in tasks, so an expectation before settle() sees it still undone and
 * one after settle() sees its result.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/App/UpdateChannel.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Vell/App/AppStateFixture.h"
#include "tests/Vell/App/Support/RecordingUpdater.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(UpdateChannelTest, TheStoredChannelAndTheLegacySwitchReadByTheSystemsMajorVersion) {
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    // An empty optional leaves its key out of the defaults. A recognised stored name wins over the
    // legacy switch, so "stable" with true stays stable. An unrecognised name falls back to the
    // switch: "nightly" with true gives beta, while "Beta", whose capital letter makes it no
    // match, has no switch and gives stable. A stored "alpha" reads as beta on 26 and as alpha
    // from 27 on.
    const struct {
        std::optional<const char*> stored;
        std::optional<bool> allowsBeta;
        std::int64_t major;
        UpdateChannel channel;
        std::set<std::string> allowed;
    } cases[] = {
        {{}, {}, 26, UpdateChannel::stable, {}},
        {{}, true, 26, UpdateChannel::beta, {"beta"}},
        {{}, false, 27, UpdateChannel::stable, {}},
        {"stable", true, 26, UpdateChannel::stable, {}},
        {"beta", {}, 26, UpdateChannel::beta, {"beta"}},
        {"beta", {}, 27, UpdateChannel::beta, {"beta", "alpha"}},
        {"alpha", {}, 26, UpdateChannel::beta, {"beta"}},
        {"alpha", {}, 27, UpdateChannel::alpha, {"alpha"}},
        {"alpha", false, 30, UpdateChannel::alpha, {"alpha"}},
        {"nightly", true, 27, UpdateChannel::beta, {"beta", "alpha"}},
        {"Beta", {}, 27, UpdateChannel::stable, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.stored.value_or("(none)")) + " on " + std::to_string(testCase.major));
        // The rows share one set of defaults, so both keys must go before each. Otherwise the true
        // stored for "nightly" would still be there for "Beta", which expects stable with no
        // switch set.
        defaults.remove("UpdateChannel");
        defaults.remove("AllowsBetaUpdates");
        if (testCase.stored) defaults.set("UpdateChannel", PlistValue(std::string(*testCase.stored)));
        if (testCase.allowsBeta) defaults.set("AllowsBetaUpdates", PlistValue(*testCase.allowsBeta));
        const UpdateChannel channel = currentUpdateChannel(defaults, testCase.major);
        EXPECT_EQ(channel, testCase.channel);
        EXPECT_EQ(allowedChannelNames(channel, testCase.major), testCase.allowed);
    }
    // The last row left the legacy switch unset, so an unusable stored value has nothing but
    // stable to fall back on.
    defaults.set("UpdateChannel", PlistValue(std::int64_t{1}));
    EXPECT_EQ(currentUpdateChannel(defaults, 27), UpdateChannel::stable) << "a stored value of another type";

    EXPECT_THAT(availableUpdateChannels(26), ElementsAre(UpdateChannel::stable, UpdateChannel::beta));
    EXPECT_THAT(availableUpdateChannels(27), ElementsAre(UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::alpha));
    // Each channel must survive the trip through its raw value. Storing writes the legacy switch
    // too, which can only tell stable from the rest: alpha stores true just as beta does.
    for (const auto channel : {UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::alpha}) {
        EXPECT_EQ(updateChannel(rawValue(channel)), channel);
        storeUpdateChannel(defaults, channel);
        EXPECT_EQ(defaults.stringValue("UpdateChannel"), rawValue(channel));
        EXPECT_EQ(defaults.boolValue("AllowsBetaUpdates"), channel != UpdateChannel::stable);
    }
}

// The application state's updates manager with an updater that only counts, on a Mac of the test's major version.
class UpdatesManagerTest : public AppStateTest {
protected:
    // The manager owns the updater it is handed, and the fixture keeps only a borrowed pointer to
    // read the counters. The pointer stays null until the manager calls the factory, which is how
    // the tests tell whether an updater was made.
    UpdatesManagerTest() {
        manager().setUpdaterFactory([this](SoftwareUpdaterDelegate&) {
            auto made = std::make_unique<RecordingUpdater>();
            updater = made.get();
            return made;
        });
    }
    UpdatesManager& manager() { return appState->updatesManager(); }
    // GoogleTest does not call this, since its own hook is spelled SetUp(). A test calls it when
    // it wants both managers started, which leaves the others free to look at the state before the
    // start.
    void setUp() {
        manager().start();
        appState->userNotificationManager().start();
    }
    // Parts for a second manager that shares the fixture's defaults, platform and notification
    // manager, so what it stores or posts can be read through the fixture. The repository is
    // passed by address and must outlive that manager.
    UpdatesManager::Dependencies standaloneParts() {
        return {defaults, platform.host(), platform.workspace(), appState->userNotificationManager(),
                [this] { appState->openSettingsWindow(); }, &repository};
    }
    // The notification's text shows how the first two fields are used: "210" and "2.1" become
    // "Version 2.1 (210)".
    static UpdateItem update() { return {"210", "2.1", "beta", {}, {}}; }
    std::vector<std::string> deliveredTitles() const {
        std::vector<std::string> titles;
        for (const auto& notification : world.deliveredNotifications()) titles.push_back(notification.identifier + ": " + notification.title + " / " + notification.body);
        return titles;
    }

    RecordingUpdater* updater = nullptr;
    // Must stay above the repository constants: members are initialised in the order of their
    // declaration, and the constants are built from this bundle.
    const ResourceBundle bundle{{{"VellRepositoryURL", ResourceBundle::string("https://example.com/vell")}}};
    const Constants repository{bundle.bundle()};
};

TEST_F(UpdatesManagerTest, TheUpdaterIsMadeAtTheSetUpAndStartedOnceByItsFirstStarter) {
    EXPECT_EQ(updater, nullptr) << "made on first use";
    setUp();
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->feedAddressClears, 1);
    EXPECT_EQ(updater->starts, 0) << "the set-up does not start it";

    // Set after the manager has started, so the manager has to follow later changes of the
    // updater's values and not just copy them once.
    updater->canCheck.set(true);
    updater->lastCheck.set(WallClock::now());
    EXPECT_TRUE(manager().canCheckForUpdates.get());
    EXPECT_EQ(manager().lastUpdateCheckDate.get(), updater->lastCheck.get());

    // Three calls that each need a running updater start it once between them. Only the two plain
    // checks count as the person's; the switch to beta asks for a background check instead.
    manager().checkForUpdates();
    manager().checkForUpdates();
    manager().switchToBetaAndCheck();
    EXPECT_EQ(updater->starts, 1);
    EXPECT_TRUE(manager().hasStartedUpdater.get());
    EXPECT_EQ(updater->userInitiatedChecks, 2);
    settle();
    EXPECT_THAT(requested, ElementsAre(ZelWindowIdentifier::settings));
    EXPECT_EQ(platform.workspace().activationPolicy(), ActivationPolicy::regular);
}

TEST_F(UpdatesManagerTest, BeforeTheStartThePersonsCheckDoesNothing) {
    // No setUp() comes first. Settling before the expectations gives any queued task its chance to
    // run, so the null updater shows that nothing was even queued to make one.
    manager().checkForUpdates();
    settle();
    EXPECT_EQ(updater, nullptr);
    EXPECT_FALSE(manager().hasStartedUpdater.get());
    EXPECT_THAT(requested, IsEmpty());
}

TEST_F(UpdatesManagerTest, AChannelChangeStoresBothKeysAndChecksInTheBackgroundOnlyOnceStarted) {
    setUp();
    manager().setUpdateChannel(UpdateChannel::beta);
    settle();
    EXPECT_EQ(defaults.stringValue("UpdateChannel"), "beta");
    EXPECT_EQ(defaults.boolValue("AllowsBetaUpdates"), true);
    // The tasks have already run here, so zero means that no check was queued, not that one is
    // still waiting.
    EXPECT_EQ(updater->backgroundChecks, 0);
    EXPECT_EQ(manager().updateChannel(), UpdateChannel::beta);
    EXPECT_EQ(manager().allowedChannels(), (std::set<std::string>{"beta"})) << "on macOS 26";

    manager().startUpdater();
    manager().setUpdateChannel(UpdateChannel::stable);
    EXPECT_EQ(updater->backgroundChecks, 0) << "from a task of its own";
    settle();
    EXPECT_EQ(updater->backgroundChecks, 1);
    EXPECT_EQ(defaults.boolValue("AllowsBetaUpdates"), false);
    EXPECT_EQ(manager().allowedChannels(), std::set<std::string>{});

    // The version changes while the manager is running, and the alpha channel then takes effect,
    // so the manager cannot rely on the version it saw at its start. On 26 the same stored value
    // would read back as beta.
    world.setSystemVersion("27.1");
    manager().setUpdateChannel(UpdateChannel::alpha);
    EXPECT_EQ(manager().updateChannel(), UpdateChannel::alpha);
    EXPECT_EQ(manager().allowedChannels(), std::set<std::string>{"alpha"});
}

TEST_F(UpdatesManagerTest, TurningAnAutomaticSwitchOnRecordsTheConsent) {
    setUp();
    const char* consent = "hasSeenUpdateConsent";
    manager().setChecksAutomatically(false);
    manager().setDownloadsAutomatically(false);
    EXPECT_FALSE(defaults.boolValue(consent));
    manager().setDownloadsAutomatically(true);
    EXPECT_TRUE(manager().downloadsAutomatically());
    EXPECT_EQ(defaults.boolValue(consent), true);
    // Without this the consent recorded by the downloads switch would still be stored, and the
    // last expectation would pass even if the checks switch recorded nothing.
    defaults.remove(consent);
    manager().setChecksAutomatically(true);
    EXPECT_TRUE(manager().checksAutomatically());
    EXPECT_EQ(defaults.boolValue(consent), true);
}

TEST_F(UpdatesManagerTest, AfterTheWarningsSwitchACheckThatFindsNothingOpensTheReleasesPageOnce) {
    UpdatesManager standalone(standaloneParts());
    RecordingUpdater* own = nullptr;
    standalone.setUpdaterFactory([&own](SoftwareUpdaterDelegate&) {
        auto made = std::make_unique<RecordingUpdater>();
        own = made.get();
        return made;
    });
    std::vector<std::string> opened;
    standalone.openURL = [&opened](const std::string& url) { opened.push_back(url); };

    // This manager is never started. Unlike the person's plain check, which does nothing before
    // the start, the switch makes and starts the updater itself.
    standalone.switchToBetaAndCheck();
    EXPECT_TRUE(standalone.isCheckingAfterCompatibilityWarning);
    EXPECT_EQ(own->starts, 1);
    EXPECT_EQ(defaults.stringValue("UpdateChannel"), "beta");
    settle();
    EXPECT_EQ(own->backgroundChecks, 1);
    EXPECT_TRUE(standalone.shouldHandleShowingScheduledUpdate(update(), false)) << "the warning's check shows what it finds";

    // The first call opens the page and clears the flag; the second finds the flag cleared and
    // opens nothing. The address is the bundle's repository URL with "/releases" added.
    standalone.didNotFindUpdate();
    standalone.didNotFindUpdate();
    EXPECT_THAT(opened, ElementsAre("https://example.com/vell/releases"));
    EXPECT_FALSE(standalone.isCheckingAfterCompatibilityWarning);

    standalone.switchToBetaAndCheck();
    standalone.didAbortWithError("The update feed cannot be fetched");
    EXPECT_EQ(opened.size(), 2u) << "a failed check opens it too";
    standalone.switchToBetaAndCheck();
    // Showing an update clears the flag that the switch has just set, so the call after it opens
    // no page and the count stays at 2.
    standalone.willHandleShowingUpdate(true, update(), false);
    standalone.didNotFindUpdate();
    EXPECT_EQ(opened.size(), 2u) << "an update about to be shown ends the warning's check";
}

TEST_F(UpdatesManagerTest, OnlyAnUpdateAScheduledCheckFoundIsToldInANotification) {
    setUp();
    const struct {
        bool userInitiated;
        bool afterWarning;
        bool told;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.userInitiated) + std::to_string(testCase.afterWarning));
        // A notification told in one row would otherwise still be delivered in the next, and the
        // rows that expect none would fail.
        appState->userNotificationManager().removeDeliveredNotifications({UserNotificationIdentifier::updateCheck});
        manager().isCheckingAfterCompatibilityWarning = testCase.afterWarning;
        manager().willHandleShowingUpdate(true, update(), testCase.userInitiated);
        // The flag is cleared in each row, also when the person started the check, so it cannot
        // carry over to a later one.
        EXPECT_FALSE(manager().isCheckingAfterCompatibilityWarning);
        if (testCase.told) {
            EXPECT_THAT(deliveredTitles(), ElementsAre("UpdateCheck: A new update is available / Version 2.1 (210) is now available"));
        } else {
            EXPECT_THAT(deliveredTitles(), IsEmpty());
        }
    }
    // The last row left nothing delivered, so the single notification comes from this call.
    manager().willHandleShowingUpdate(false, update(), false);
    EXPECT_EQ(deliveredTitles().size(), 1u) << "told whether or not the updater shows it";
    manager().didGiveUserAttentionToUpdate(update());
    EXPECT_THAT(deliveredTitles(), IsEmpty()) << "the person has seen it";
}

TEST_F(UpdatesManagerTest, BeforeTheStartOrOnceGoneTheManagerPostsAndAsksNothing) {
    {
        UpdatesManager standalone(standaloneParts());
        standalone.setUpdaterFactory([](SoftwareUpdaterDelegate&) { return std::make_unique<RecordingUpdater>(); });
        standalone.willHandleShowingUpdate(true, update(), false);
        standalone.willScheduleUpdateCheckAfterDelay(std::chrono::hours(24));
        settle();
        EXPECT_THAT(deliveredTitles(), IsEmpty());
        EXPECT_FALSE(world.hasRequestedNotificationAuthorization(vellPid()));

        // The request is only queued here. The block ends without settling, so the manager is
        // destroyed while its task still waits, and the settle() after the block would expose a
        // task that outlived it.
        standalone.start();
        standalone.willScheduleUpdateCheckAfterDelay(std::chrono::hours(24));
    }
    settle();
    EXPECT_FALSE(world.hasRequestedNotificationAuthorization(vellPid())) << "the request ended with its manager";

    setUp();
    manager().willScheduleUpdateCheckAfterDelay(std::chrono::hours(24));
    EXPECT_FALSE(world.hasRequestedNotificationAuthorization(vellPid())) << "asked from a task of its own";
    settle();
    EXPECT_TRUE(world.hasRequestedNotificationAuthorization(vellPid()));
}

TEST_F(UpdatesManagerTest, AScheduledUpdateIsShownAtOnceOnlyWhileTheApplicationIsActiveAndItWouldTakeTheFocus) {
    setUp();
    EXPECT_FALSE(manager().shouldPromptForPermissionToCheckForUpdates());
    EXPECT_TRUE(manager().supportsGentleScheduledUpdateReminders());
    EXPECT_EQ(manager().feedURLString(), std::nullopt) << "the test's bundle names no feed";
    // No check after a warning is under way, so the answer rests on the two conditions alone: the
    // application must be active and the second argument true. The three calls leave out the
    // first, meet both, then leave out the second.
    EXPECT_FALSE(manager().shouldHandleShowingScheduledUpdate(update(), true)) << "in the background";
    platform.workspace().activateIgnoringOtherApps();
    EXPECT_TRUE(manager().shouldHandleShowingScheduledUpdate(update(), true));
    EXPECT_FALSE(manager().shouldHandleShowingScheduledUpdate(update(), false));
}

}  // namespace
}  // namespace vell::test
