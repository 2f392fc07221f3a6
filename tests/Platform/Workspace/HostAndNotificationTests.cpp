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
    sim::loadScenario(world, sim::parseScenario(R"({"hardwareModel": "Mac15,6", "systemVersion": "26.1"})"));
    EXPECT_EQ(host.hardwareModel(), "Mac15,6");
    EXPECT_EQ(host.operatingSystemVersionString(), "Version 26.1");
    EXPECT_THROW(sim::loadScenario(world, sim::parseScenario(R"({"systemVersion": 26})")), sim::ScenarioError);
}

TEST_F(HostTest, MemoryPressureReachesTheProcessOnItsMainLoopWithItsLevel) {
    std::vector<MemoryPressure> heard;
    const Subscription listening =
        platform.host().memoryPressureEvents().sink([&](MemoryPressure level) { heard.push_back(level); });
    world.raiseMemoryPressure("warning");
    ASSERT_TRUE(vell.call(sim::callNames::control::memoryPressure, {{"level", "critical"}}).ok());
    EXPECT_THAT(heard, ::testing::IsEmpty()) << "delivered by the main loop";
    settle();
    EXPECT_THAT(heard, ElementsAre(MemoryPressure::warning, MemoryPressure::critical));

    EXPECT_THROW(world.raiseMemoryPressure("normal"), std::invalid_argument);
    EXPECT_FALSE(vell.call(sim::callNames::control::memoryPressure, {{"level", "severe"}}).ok());
    settle();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(HostTest, RevealedFilesAreRecordedInOrder) {
    platform.workspace().activateFileViewerSelecting({"/tmp/a.txt"});
    platform.workspace().activateFileViewerSelecting({"/tmp/b.txt", "/tmp/c.txt"});
    EXPECT_THAT(world.revealedFiles(), ElementsAre("/tmp/a.txt", "/tmp/b.txt", "/tmp/c.txt"));
}

TEST_F(HostTest, ANotificationReplacesTheApplicationsEarlierOneOfItsIdentifier) {
    UserNotificationCenter& center = platform.userNotifications();
    EXPECT_FALSE(world.hasRequestedNotificationAuthorization(vellPid()));
    EXPECT_TRUE(center.requestAuthorization());
    EXPECT_TRUE(world.hasRequestedNotificationAuthorization(vellPid()));
    center.add({"MoveFailed", "First", "one", {{"reportPath", PlistValue(std::string("/tmp/r.txt"))}}});
    center.add({"Other", "Other", "two", {}});
    center.add({"MoveFailed", "Second", "three", {}});
    const auto& delivered = world.deliveredNotifications();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].identifier, "Other");
    EXPECT_EQ(delivered[1].title, "Second");
    EXPECT_EQ(delivered[1].userInfo, nlohmann::json::object());
    const sim::Reply listed = vell.call(sim::callNames::userNotifications::delivered);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.result.size(), 2u);
}

}  // namespace
}  // namespace vell
