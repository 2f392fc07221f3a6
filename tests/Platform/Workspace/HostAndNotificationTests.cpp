/*
 * Drives the simulated Mac from one side and checks on the other what the process learns through
 * its platform interfaces: host facts, display settings, alert sounds, revealed files and user
 * notifications. Changes enter directly through `world` and loaded scenarios, or as control calls
 * sent over `vell`. Event streams and the notification delegate are served by the main loop, so a
 * test makes its changes, may check that nothing has arrived yet, and calls settle() before
 * reading what was recorded. Bad input shows itself as an exception on the direct way and as a
 * reply that is not ok on the call.
 */
#include "Platform/AppKit/SystemSound.h"
#include "Platform/Host/Host.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Platform/Workspace/Workspace.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Service/Scenario.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;

class HostTest : public sim::test::SimulatedMacTest {};

TEST_F(HostTest, TheModelAndSystemVersionAreWhatTheScenarioSays) {
    Host& host = platform.host();
    EXPECT_EQ(host.hardwareModel(), std::nullopt) << "a Mac that names no model";
    EXPECT_EQ(host.operatingSystemVersionString(), "Version 26.0");
    // The same `host` reference is asked again after the scenario loads, so an answer kept from
    // the first read would fail the checks below.
    sim::loadScenario(world, sim::parseScenario(R"({"hardwareModel": "Mac15,6", "systemVersion": "26.1"})"));
    EXPECT_EQ(host.hardwareModel(), "Mac15,6");
    EXPECT_EQ(host.operatingSystemVersionString(), "Version 26.1");
    // The version has to be a JSON string; the number 26 is refused instead of being turned into
    // text.
    EXPECT_THROW(sim::loadScenario(world, sim::parseScenario(R"({"systemVersion": 26})")), sim::ScenarioError);
}

TEST_F(HostTest, MemoryPressureReachesTheProcessOnItsMainLoopWithItsLevel) {
    // The sink keeps a reference to `heard`, so `heard` is declared before the subscription and is
    // destroyed after it.
    std::vector<MemoryPressure> heard;
    const Subscription listening =
        platform.host().memoryPressureEvents().sink([&](MemoryPressure level) { heard.push_back(level); });
    // One level is raised directly and one by a control call; both must land in the same stream,
    // in the order they were raised.
    world.raiseMemoryPressure("warning");
    ASSERT_TRUE(vell.call(sim::callNames::control::memoryPressure, {{"level", "critical"}}).ok());
    EXPECT_THAT(heard, ::testing::IsEmpty()) << "delivered by the main loop";
    settle();
    EXPECT_THAT(heard, ElementsAre(MemoryPressure::warning, MemoryPressure::critical));

    // "normal" and "severe" are no levels that can be raised. The second settle() gives a wrongly
    // queued event the chance to arrive, so the count staying at 2 shows that refused input queues
    // nothing.
    EXPECT_THROW(world.raiseMemoryPressure("normal"), std::invalid_argument);
    EXPECT_FALSE(vell.call(sim::callNames::control::memoryPressure, {{"level", "severe"}}).ok());
    settle();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(HostTest, ThePersonsReduceTransparencyIsReadAndEachChangeAnnouncedByTheWorkspace) {
    Workspace& workspace = platform.workspace();
    EXPECT_FALSE(workspace.accessibilityDisplayShouldReduceTransparency()) << "off by default";
    int announced = 0;
    const Subscription listening = workspace.notifications().sink([&](const WorkspaceNotification& notification) {
        // The workspace sends launches, activations and other kinds through this one stream, so
        // only the display options kind is counted.
        if (notification.kind == WorkspaceNotificationKind::accessibilityDisplayOptionsDidChange) ++announced;
    });
    // The setting goes from false to true by the scenario (1), from true to true by the first call
    // (still 1) and from true to false by the second (2). The call that changes nothing is still
    // answered ok.
    sim::loadScenario(world, sim::parseScenario(R"({"reduceTransparency": true})"));
    EXPECT_TRUE(workspace.accessibilityDisplayShouldReduceTransparency());
    ASSERT_TRUE(vell.call(sim::callNames::control::setReduceTransparency, {{"reduceTransparency", true}}).ok());
    ASSERT_TRUE(vell.call(sim::callNames::control::setReduceTransparency, {{"reduceTransparency", false}}).ok());
    settle();
    EXPECT_EQ(announced, 2) << "a setting left as it was is no change";
    EXPECT_FALSE(workspace.accessibilityDisplayShouldReduceTransparency());

    // Only JSON booleans are taken: neither the string "on" nor the number 1 is read as true.
    EXPECT_FALSE(vell.call(sim::callNames::control::setReduceTransparency, {{"reduceTransparency", "on"}}).ok());
    EXPECT_THROW(sim::loadScenario(world, sim::parseScenario(R"({"reduceTransparency": 1})")), sim::ScenarioError);
}

TEST_F(HostTest, ThePersonsReduceMotionIsReadAndEachChangeHeardOnTheMainLoop) {
    Host& host = platform.host();
    EXPECT_FALSE(host.reduceMotion()) << "off by default";
    std::vector<bool> heard;
    const Subscription listening = host.reduceMotionChanges().sink([&](bool reduce) { heard.push_back(reduce); });
    sim::loadScenario(world, sim::parseScenario(R"({"reduceMotion": true})"));
    EXPECT_TRUE(host.reduceMotion());
    ASSERT_TRUE(vell.call(sim::callNames::control::setReduceMotion, {{"reduceMotion", true}}).ok());
    ASSERT_TRUE(vell.call(sim::callNames::control::setReduceMotion, {{"reduceMotion", false}}).ok());
    EXPECT_THAT(heard, ::testing::IsEmpty()) << "delivered by the main loop";
    settle();
    // The setting is already false when settle() delivers, yet the first entry must be true: each
    // event carries the value from the time of its change, not the one current at delivery.
    EXPECT_THAT(heard, ElementsAre(true, false)) << "a setting left as it was is no change";
    EXPECT_FALSE(host.reduceMotion());

    EXPECT_FALSE(vell.call(sim::callNames::control::setReduceMotion, {{"reduceMotion", "on"}}).ok());
    EXPECT_THROW(sim::loadScenario(world, sim::parseScenario(R"({"reduceMotion": 1})")), sim::ScenarioError);
    settle();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(HostTest, EachSwitchBetweenLightAndDarkIsHeardOnTheMainLoop) {
    Host& host = platform.host();
    EXPECT_EQ(host.effectiveAppearanceName(), "NSAppearanceNameAqua") << "light by default";
    std::vector<std::string> heard;
    // This event carries no value, so the sink asks the host for the name at delivery. The test
    // therefore settles after each switch; two switches before one settle() would both be recorded
    // with the later name.
    const Subscription listening = host.appearanceChanges().sink(
        [&](std::monostate) { heard.push_back(host.effectiveAppearanceName()); });
    sim::loadScenario(world, sim::parseScenario(R"({"appearance": "dark"})"));
    EXPECT_THAT(heard, ::testing::IsEmpty()) << "delivered by the main loop";
    settle();
    EXPECT_THAT(heard, ElementsAre("NSAppearanceNameDarkAqua"));

    // Asking for dark again succeeds without an event, while an unknown appearance is refused.
    // Both are sent before one settle(), and the count of 1 covers them together.
    ASSERT_TRUE(vell.call(sim::callNames::control::setAppearance, {{"appearance", "dark"}}).ok());
    EXPECT_FALSE(vell.call(sim::callNames::control::setAppearance, {{"appearance", "graphite"}}).ok());
    settle();
    EXPECT_EQ(heard.size(), 1u) << "the appearance it already has, or none, is no switch";

    ASSERT_TRUE(vell.call(sim::callNames::control::setAppearance, {{"appearance", "light"}}).ok());
    settle();
    EXPECT_THAT(heard, ElementsAre("NSAppearanceNameDarkAqua", "NSAppearanceNameAqua"));
}

TEST_F(HostTest, RevealedFilesAreRecordedInOrder) {
    platform.workspace().activateFileViewerSelecting({"/tmp/a.txt"});
    platform.workspace().activateFileViewerSelecting({"/tmp/b.txt", "/tmp/c.txt"});
    // The record is one flat list: the second call's two paths follow the first call's one, with
    // no trace of which call brought them.
    EXPECT_THAT(world.revealedFiles(), ElementsAre("/tmp/a.txt", "/tmp/b.txt", "/tmp/c.txt"));
}

TEST_F(HostTest, EachAlertSoundIsKeptUnderTheProcessThatPlayedIt) {
    EXPECT_THAT(world.beeps(), ::testing::IsEmpty());
    SystemSound& sound = platform.systemSound();
    sound.beep();
    sound.beep();
    // Two beeps in a row give two entries; they are not merged, even from the same process.
    EXPECT_THAT(world.beeps(), ElementsAre(vellPid(), vellPid()));
}

TEST_F(HostTest, ANotificationReplacesTheApplicationsEarlierOneOfItsIdentifier) {
    UserNotificationCenter& center = platform.userNotifications();
    // The request is recorded under the process identifier, so the check before it shows that the
    // flag comes from this call and is not set at launch.
    EXPECT_FALSE(world.hasRequestedNotificationAuthorization(vellPid()));
    EXPECT_TRUE(center.requestAuthorization());
    EXPECT_TRUE(world.hasRequestedNotificationAuthorization(vellPid()));
    center.add({"MoveFailed", "First", "one", {{"reportPath", PlistValue(std::string("/tmp/r.txt"))}}});
    center.add({"Other", "Other", "two", {}});
    center.add({"MoveFailed", "Second", "three", {}});
    const auto& delivered = world.deliveredNotifications();
    ASSERT_EQ(delivered.size(), 2u);
    // The second "MoveFailed" does not take the earlier one's place: the old entry goes and the
    // new one is appended, which leaves "Other" at index 0 and "Second" at index 1.
    EXPECT_EQ(delivered[0].identifier, "Other");
    EXPECT_EQ(delivered[1].title, "Second");
    // Nothing is merged from the replaced notification, so its reportPath is gone. An empty user
    // information map is kept as an empty JSON object, not as null.
    EXPECT_EQ(delivered[1].userInfo, nlohmann::json::object());
    const sim::Reply listed = vell.call(sim::callNames::userNotifications::delivered);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.result.size(), 2u);
}

// Records the answers it hears and completes each at once.
struct RecordingNotificationDelegate final : UserNotificationCenterDelegate {
    std::vector<UserNotificationResponse> responses;
    void didReceive(const UserNotificationResponse& response, std::function<void()> completionHandler) override {
        responses.push_back(response);
        completionHandler();
    }
};

TEST_F(HostTest, DeliveredNotificationsAreRemovedByIdentifierForTheirOwnApplicationOnly) {
    UserNotificationCenter& center = platform.userNotifications();
    center.add({"UpdateCheck", "Update", "", {}});
    center.add({"MoveFailed", "Failed", "", {}});
    center.add({"HotkeyToggleFeedback", "Toggled", "", {}});
    // This one shares the identifier "UpdateCheck" but belongs to another process identifier, so a
    // removal that matched by identifier alone would take it too.
    world.addUserNotification({vellPid() + 1, "UpdateCheck", "Another application's", "", nlohmann::json::object()});

    // "Unknown" matches nothing and must not keep the other two identifiers from being removed.
    center.removeDeliveredNotifications({"UpdateCheck", "HotkeyToggleFeedback", "Unknown"});

    std::vector<std::string> left;
    for (const auto& notification : world.deliveredNotifications()) left.push_back(notification.title);
    EXPECT_THAT(left, ElementsAre("Failed", "Another application's"));
    // An empty list removes nothing; it does not mean all of them.
    center.removeDeliveredNotifications({});
    EXPECT_EQ(world.deliveredNotifications().size(), 2u);
}

TEST_F(HostTest, ThePersonsAnswersReachTheDelegateOnTheMainLoopWithTheUserInformation) {
    UserNotificationCenter& center = platform.userNotifications();
    RecordingNotificationDelegate delegate;
    center.add({"MoveFailed", "Failed", "", {{"reportPath", PlistValue(std::string("/tmp/r.txt"))}}});
    center.add({"UpdateCheck", "Update", "", {}});
    // Plays the person answering a notification. It returns the reply unchecked because the last
    // use expects a refusal.
    const auto respond = [&](const std::string& identifier, const std::string& action) {
        return vell.call(sim::callNames::control::respondToNotification, {{"identifier", identifier}, {"action", action}});
    };

    ASSERT_TRUE(respond("UpdateCheck", "dismiss").ok());
    settle();
    EXPECT_EQ(center.delegate(), nullptr);
    EXPECT_TRUE(delegate.responses.empty()) << "without a delegate the answer is dropped";

    center.setDelegate(&delegate);
    // The answer given without a delegate still used up the first "UpdateCheck", so it has to be
    // added again before it can be answered a second time.
    center.add({"UpdateCheck", "Update", "", {}});
    ASSERT_TRUE(respond("MoveFailed", "default").ok());
    ASSERT_TRUE(respond("UpdateCheck", "dismiss").ok());
    EXPECT_TRUE(delegate.responses.empty()) << "delivered by the main loop";
    settle();
    // The user information has to come back as the same typed property list value that was added,
    // and the action names "default" and "dismiss" as the platform's own identifiers.
    const UserNotificationResponse clicked{
        "MoveFailed", kUserNotificationDefaultActionIdentifier, {{"reportPath", PlistValue(std::string("/tmp/r.txt"))}}};
    const UserNotificationResponse dismissed{"UpdateCheck", kUserNotificationDismissActionIdentifier, {}};
    EXPECT_THAT(delegate.responses, ElementsAre(clicked, dismissed));
    EXPECT_TRUE(world.deliveredNotifications().empty());
    EXPECT_FALSE(respond("MoveFailed", "default").ok()) << "an answered notification is gone";
    // The center was given the address of a local object, so it is cleared before that object is
    // destroyed at the end of the test.
    center.setDelegate(nullptr);
}

TEST_F(HostTest, AnAuthorizationTheSystemCannotAnswerIsThrown) {
    // The armed fault is used up by one call: the first request throws and the next one, with
    // nothing rearmed, succeeds.
    world.faults().arm({.call = sim::callNames::userNotifications::requestAuthorization, .errorCode = 1});
    EXPECT_THROW(platform.userNotifications().requestAuthorization(), UserNotificationError);
    EXPECT_TRUE(platform.userNotifications().requestAuthorization());
}

}  // namespace
}  // namespace vell
