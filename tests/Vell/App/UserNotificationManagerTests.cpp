/*
 * Checks the raw values of the notification kinds and how the notification manager routes clicks,
 * removes delivered notifications, asks for authorisation and behaves before its start and after
 * its end. The fixture starts the updates manager and then the notification manager, which becomes
 * the notification centre's delegate by starting. Some tests hand a response straight to the
 * manager; others send a click through the simulator, so that it has to pass the delegate. Windows
 * open from tasks, so they are looked for after settle(), while the completion handler must have
 * run before that.
 */
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Simulator/Protocol/CallNames.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/App/AppStateFixture.h"
#include "tests/Vell/App/Support/RecordingUpdater.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Identifier = UserNotificationIdentifier;

TEST(UserNotificationIdentifierTest, EachKindHasItsFixedRawValue) {
    const std::pair<Identifier, const char*> kinds[] = {
        {Identifier::updateCheck, "UpdateCheck"},
        {Identifier::triggerFired, "TriggerFired"},
        {Identifier::hotkeyToggleFeedback, "HotkeyToggleFeedback"},
        {Identifier::moveFailed, "MoveFailed"},
    };
    for (const auto& [kind, raw] : kinds) {
        EXPECT_EQ(rawValue(kind), raw);
        EXPECT_EQ(userNotificationIdentifier(raw), kind);
    }
    // The match is exact: an empty string, a different first letter or a trailing space gives no
    // kind.
    for (const char* other : {"", "updateCheck", "MoveFailed ", "Other"}) {
        EXPECT_EQ(userNotificationIdentifier(other), std::nullopt) << other;
    }
}

// The application state set up for its notifications, with an updater that only counts checks.
class UserNotificationManagerTest : public AppStateTest {
protected:
    // The factory must be in place before the updates manager starts, because that start makes the
    // updater. The tests can therefore use the borrowed pointer without checking it for null.
    UserNotificationManagerTest() {
        appState->updatesManager().setUpdaterFactory([this](SoftwareUpdaterDelegate&) {
            auto made = std::make_unique<RecordingUpdater>();
            updater = made.get();
            return made;
        });
        appState->updatesManager().start();
        manager().start();
    }

    UserNotificationManager& manager() { return appState->userNotificationManager(); }
    static PlistDictionary reportAt(const std::string& path) { return {{"reportPath", PlistValue(path)}}; }

    RecordingUpdater* updater = nullptr;
    const TemporaryFolder reports{"reports"};
};

TEST_F(UserNotificationManagerTest, AClickIsRoutedByTheNotificationsKindAndCompletesBeforeItsTasksRun) {
    const std::string report = (reports.path() / "Vell-move-diagnostic.txt").string();
    // Only this file is written. The other path names a file that does not exist, as if the report
    // had been deleted before the click.
    writeFile(report, "report");
    const std::string gone = (reports.path() / "deleted.txt").string();
    // The last three fields are what one click adds. A failed move reveals its report only if the
    // user info holds a string path to an existing file; a deleted file, an empty path, a number
    // or no entry opens the settings window instead. Dismissing does nothing, even with a good
    // report, and neither does a click on the hotkey feedback or on an unknown kind.
    const struct {
        const char* identifier;
        const char* action;
        PlistDictionary userInfo;
        int checks;
        std::vector<ZelWindowIdentifier> windows;
        std::vector<std::string> revealed;
    } cases[] = {
        {"UpdateCheck", kUserNotificationDefaultActionIdentifier, {}, 1, {ZelWindowIdentifier::settings}, {}},
        {"TriggerFired", kUserNotificationDefaultActionIdentifier, {}, 0, {ZelWindowIdentifier::settings}, {}},
        {"MoveFailed", kUserNotificationDefaultActionIdentifier, reportAt(report), 0, {}, {report}},
        {"MoveFailed", kUserNotificationDefaultActionIdentifier, reportAt(gone), 0, {ZelWindowIdentifier::settings}, {}},
        {"MoveFailed", kUserNotificationDefaultActionIdentifier, reportAt(""), 0, {ZelWindowIdentifier::settings}, {}},
        {"MoveFailed", kUserNotificationDefaultActionIdentifier, {{"reportPath", PlistValue(std::int64_t{3})}}, 0,
         {ZelWindowIdentifier::settings}, {}},
        {"MoveFailed", kUserNotificationDefaultActionIdentifier, {}, 0, {ZelWindowIdentifier::settings}, {}},
        {"HotkeyToggleFeedback", kUserNotificationDefaultActionIdentifier, {}, 0, {}, {}},
        {"Unknown", kUserNotificationDefaultActionIdentifier, {}, 0, {}, {}},
        {"UpdateCheck", kUserNotificationDismissActionIdentifier, {}, 0, {}, {}},
        {"MoveFailed", kUserNotificationDismissActionIdentifier, reportAt(report), 0, {}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.identifier) + " " + testCase.action);
        // Closes the settings window that the row before may have opened. The dismissal settles
        // before the list is cleared, so that the list then holds only what this row's click
        // requests.
        appState->dismissWindow(ZelWindowIdentifier::settings);
        settle();
        requested.clear();
        // Revealed files and checks add up over the rows, so only the growth is compared. The
        // third row reveals one file, and each later row starts from a count of 1.
        const std::size_t revealedBefore = world.revealedFiles().size();
        const int checksBefore = updater->userInitiatedChecks;
        int completions = 0;
        manager().handleResponse({testCase.identifier, testCase.action, testCase.userInfo}, [&] {
            ++completions;
            EXPECT_THAT(requested, IsEmpty()) << "completed before the window's task ran";
        });
        // Checked on both sides of settle(): the first shows that the handler ran within the call,
        // the second that no task ran it again.
        EXPECT_EQ(completions, 1);
        settle();
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(updater->userInitiatedChecks - checksBefore, testCase.checks);
        EXPECT_EQ(requested, testCase.windows);
        const std::vector<std::string> revealed(world.revealedFiles().begin() + static_cast<std::ptrdiff_t>(revealedBefore),
                                                world.revealedFiles().end());
        EXPECT_EQ(revealed, testCase.revealed);
    }
}

TEST_F(UserNotificationManagerTest, ATriggerClickSelectsTheTriggersPaneAndRemembersIt) {
    manager().handleResponse({"TriggerFired", kUserNotificationDefaultActionIdentifier, {}}, [] {});
    // The pane is selected and stored within the call, before any task runs, so it is already
    // chosen when the window opens.
    EXPECT_EQ(appState->navigationState().settingsNavigationIdentifier.get(), SettingsNavigationIdentifier::triggers);
    EXPECT_EQ(defaults.stringValue("LastSettingsPane"), "Triggers");
    settle();
    EXPECT_THAT(requested, ElementsAre(ZelWindowIdentifier::settings));
}

TEST_F(UserNotificationManagerTest, ThePersonsClickOnTheMacReachesTheManagerAndTheLatestReport) {
    const std::string first = (reports.path() / "first.txt").string();
    const std::string second = (reports.path() / "second.txt").string();
    writeFile(first, "1");
    writeFile(second, "2");
    manager().add({"MoveFailed", "Couldn't move Item", "", reportAt(first)});
    manager().add({"MoveFailed", "Couldn't move Item", "", reportAt(second)});
    ASSERT_EQ(world.deliveredNotifications().size(), 1u) << "the second replaces the first";
    // The click goes through the simulator and not straight to the manager, so it must reach the
    // manager as the centre's delegate and bring the user info of the delivered notification,
    // which holds the second path.
    ASSERT_TRUE(vell.call(sim::callNames::control::respondToNotification, {{"identifier", "MoveFailed"}}).ok());
    settle();
    EXPECT_THAT(world.revealedFiles(), ElementsAre(second));
}

TEST_F(UserNotificationManagerTest, BeforeItsStartAResponseOnlyCompletesAndOnceGoneItHearsNoClick) {
    // The callbacks lead to the fixture's own application state, so a check or a window asked for
    // by either manager below would show in the fixture's counters.
    const UserNotificationManager::Dependencies parts{
        platform.userNotifications(), platform.workspace(), appState->navigationState(),
        [this] { appState->updatesManager().checkForUpdates(); },
        [this] { appState->openWindow(ZelWindowIdentifier::settings); }};
    UserNotificationManager unstarted(parts);
    int completions = 0;
    // The manager must call the completion handler even when it ignores the response, here because
    // it was not started.
    unstarted.handleResponse({"UpdateCheck", kUserNotificationDefaultActionIdentifier, {}}, [&] { ++completions; });
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updater->userInitiatedChecks, 0);
    EXPECT_THAT(requested, IsEmpty());
    {
        UserNotificationManager replacing(parts);
        replacing.start();
        EXPECT_EQ(platform.userNotifications().delegate(), &replacing) << "the last started is the delegate";
    }
    // The end of the replacing manager leaves no delegate: the role does not return to the
    // fixture's manager, although that one is still alive. It can still post the notification
    // below, but the click on it is not routed.
    EXPECT_EQ(platform.userNotifications().delegate(), nullptr);
    manager().add({"TriggerFired", "Trigger fired", "", {}});
    ASSERT_TRUE(vell.call(sim::callNames::control::respondToNotification, {{"identifier", "TriggerFired"}}).ok());
    settle();
    EXPECT_THAT(requested, IsEmpty()) << "a click after the manager has gone reaches no one";
}

TEST_F(UserNotificationManagerTest, DeliveredNotificationsAreRemovedByKind) {
    manager().add({"UpdateCheck", "A new update is available", "", {}});
    manager().add({"MoveFailed", "Couldn't move Item", "", {}});
    manager().add({"HotkeyToggleFeedback", "On", "", {}});
    manager().removeDeliveredNotifications({Identifier::updateCheck, Identifier::hotkeyToggleFeedback});
    ASSERT_EQ(world.deliveredNotifications().size(), 1u);
    EXPECT_EQ(world.deliveredNotifications()[0].identifier, "MoveFailed");
}

TEST_F(UserNotificationManagerTest, AuthorisationIsAskedForAndAFailureIsLogged) {
    CategoryLogLines notificationLines{"UserNotificationManager"};
    // Takes the manager as a parameter because a coroutine's frame keeps its parameters, while
    // captures would stay in the lambda object.
    auto ask = [](UserNotificationManager& manager) -> Task<void> { co_await manager.requestAuthorization(); };
    run(ask(manager()));
    EXPECT_TRUE(world.hasRequestedNotificationAuthorization(vellPid()));
    EXPECT_THAT(notificationLines.sinceLastLook(), IsEmpty());

    // Makes the authorisation call fail. The failure must end as one logged line and not escape
    // from the task; only the start of the line is compared, as the rest describes the error.
    world.faults().arm({.call = sim::callNames::userNotifications::requestAuthorization, .errorCode = 1});
    run(ask(manager()));
    const auto logged = notificationLines.sinceLastLook();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].starts_with("ERROR Failed to request notification authorization: ")) << logged[0];
}

}  // namespace
}  // namespace vell::test
