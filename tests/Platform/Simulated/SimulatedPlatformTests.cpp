/*
 * Checks the platform built over a simulated Mac, first inside the test process and then over a
 * socket to a separate simulator process. In the first group a recording link shows which calls
 * the platform makes and lets a test push messages of its own choosing. In the second,
 * connectPlatform finds the simulator through an environment variable, which the fixture sets
 * before each test and clears after it. Pushed messages are handled when the loop runs, so the
 * tests run it before they look at the outcome.
 */
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Simulator/Protocol/Codec.h"
#include "Platform/StatusBar/StatusBar.h"
#include "Platform/System/DynamicStore.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "tests/Simulator/RecordingLink.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using nlohmann::json;

// A second platform on the simulated MacBook, over a link that notes every call.
class SimulatedPlatformTest : public sim::test::SimulatedMacTest {
protected:
    // Taking the calls also clears them, so each use returns the methods called since the last
    // one, in order.
    std::vector<std::string> calls() {
        std::vector<std::string> methods;
        for (const auto& call : recording.takeCalls()) methods.push_back(call.method);
        return methods;
    }

    std::unique_ptr<test::RecordingLink> link = std::make_unique<test::RecordingLink>(vell);
    // Bound before the platform takes the link over, so that the tests can still read its calls
    // and push through it.
    test::RecordingLink& recording = *link;
    SimulatedPlatform recorded{std::move(link)};
};

TEST_F(SimulatedPlatformTest, MakesEachFacilityOnceOnFirstUseAndAsksNothingBefore) {
    EXPECT_THAT(calls(), ElementsAre()) << "making the platform asks the simulator nothing";
    Screens& screens = recorded.screens();
    EXPECT_EQ(&recorded.screens(), &screens);
    EXPECT_THAT(calls(), ElementsAre("notifications.subscribe")) << "the screens subscribe once, as they are made";
    // Only the question itself is recorded: making the window server adds no call of its own.
    EXPECT_EQ(recorded.windowServer().mainDisplayID(), builtIn);
    EXPECT_THAT(calls(), ElementsAre("windowServer.mainDisplay"));
}

// Each of these was taken apart unchecked: most stopped the application, the rest had their numbers converted.
TEST_F(SimulatedPlatformTest, APushOfTheWrongShapeIsLoggedAndDroppedAndTheNextOneIsHandled) {
    // Facilities are made on first use, so each is touched here to have it listening before the
    // pushes arrive. One left out would not get to see its malformed push.
    recorded.windowServer();
    recorded.workspace();
    recorded.accessibility();
    recorded.events();
    recorded.screens();
    recorded.statusBar();
    recorded.host();
    recorded.userNotifications();
    recorded.powerSources();
    recorded.processPowerInfo();
    const auto storeConnection = recorded.dynamicStore().connect("com.example.watcher");
    const auto watchingStore = storeConnection->watchKeys({"State:/Watched"}, [](const auto&) {});
    std::vector<HotKeyEvent> hotKeys;
    const auto installation = recorded.hotKeys().installEventHandler([&](const HotKeyEvent& event) {
        hotKeys.push_back(event);
        return hotKeyStatus::noErr;
    });
    // This event is well formed, so the cases that carry it are wrong only in the field they name.
    const json event = sim::codec::encode(Event(EventType::leftMouseDown, {3, 4}));
    const struct {
        const char* name;
        // Some values are valid JSON numbers but do not fit an integer. A plain C++ conversion
        // would quietly turn 1.5 into 1, and for 1e300 it has no defined result.
        json push;
    } cases[] = {
        {"no kind", json::object()},
        {"a kind that is no text", {{"push", 5}}},
        {"no object", json::array({"tap"})},
        {"a tapped event without its sequence", {{"push", "tap"}, {"tap", 1}, {"event", event}}},
        {"a tap of a fraction", {{"push", "tap"}, {"tap", 1.5}, {"sequence", 1}, {"event", event}}},
        {"a hot key of a real out of range",
         {{"push", "hotKey"}, {"kind", "pressed"}, {"signature", 1e300}, {"id", 1}}},
        {"a hot key neither pressed nor released", {{"push", "hotKey"}, {"kind", "held"}, {"signature", 1}, {"id", 1}}},
        {"a notification of no name", {{"push", "notification"}, {"info", json::object()}}},
        {"a launch whose process is text",
         {{"push", "notification"}, {"name", "didLaunchApplication"}, {"info", {{"pid", "Finder"}}}}},
        {"presentation options below zero",
         {{"push", "notification"}, {"name", "presentationOptionsDidChange"}, {"info", {{"options", -1}}}}},
        {"an occlusion change of no window",
         {{"push", "notification"}, {"name", "windowOcclusionDidChange"}, {"info", json::object()}}},
        {"an item press without its event",
         {{"push", "notification"}, {"name", "statusItemPressed"}, {"info", {{"item", 1}}}}},
        {"memory pressure of no level", {{"push", "notification"}, {"name", "memoryPressure"}, {"info", json::object()}}},
        {"a reduce-motion change that is no choice",
         {{"push", "notification"}, {"name", "accessibilityDisplayOptionsDidChange"}, {"info", {{"reduceMotion", "on"}}}}},
        {"a store change whose keys are no list",
         {{"push", "notification"}, {"name", "storeKeysDidChange"}, {"info", {{"keys", "State:/Watched"}}}}},
        {"an accessibility notification for no observer",
         {{"push", "accessibility"}, {"element", json::object()}, {"notification", "AXMoved"}, {"info", nullptr}}},
        {"an answer to a notification named by a number",
         {{"push", "notificationResponse"}, {"identifier", 5}, {"action", "default"}, {"userInfo", json::object()}}},
        {"a window event without its window", {{"push", "windowEvent"}, {"location", {1, 2}}, {"event", event}}},
        {"an Apple event that is none", {{"push", "appleEvent"}, {"event", 5}}},
    };
    for (const auto& testCase : cases) {
        // A new recorder for each case, so that the first message found belongs to this push and
        // not to an earlier one.
        const test::SystemLogRecorder log;
        recording.push(loop, testCase.push);
        // The push is handled here and not in the line above, so an exception from a handler would
        // surface in this call.
        EXPECT_NO_THROW(loop.runUntilIdle()) << testCase.name;
        const auto logged = log.messages("Simulator");
        // Stops the test if nothing was logged, since front() of an empty list is undefined.
        ASSERT_FALSE(logged.empty()) << testCase.name;
        EXPECT_THAT(logged.front(), HasSubstr("Dropped a push of the wrong shape")) << testCase.name;
    }
    // A good hot key after all the bad ones. Finding exactly one event shows that the handler
    // still listens and that neither malformed hot key reached it.
    recording.push(loop, {{"push", "hotKey"}, {"kind", "pressed"}, {"signature", 7}, {"id", 2}});
    loop.runUntilIdle();
    EXPECT_THAT(hotKeys, ElementsAre(HotKeyEvent{HotKeyEvent::Kind::pressed, {7, 2}}));
}

// connectPlatform with vell-sim's socket named in the environment, as the executables find it.
class ConnectedPlatformTest : public test::VirtualTimeFixture {
protected:
    // The simulator member is made before this body runs, so its socket path is there to be read.
    ConnectedPlatformTest() { setSocket(simulator.socket()); }
    // The environment belongs to the whole process; a path left in it would reach the tests that
    // run later.
    ~ConnectedPlatformTest() override { unsetenv("VELL_SIM_SOCKET"); }

    // The final 1 replaces a value already set, which the last test needs to point away from the
    // fixture's simulator.
    static void setSocket(const std::filesystem::path& socket) { setenv("VELL_SIM_SOCKET", socket.c_str(), 1); }

    sim::test::SimulatorProcess simulator;
};

// Each as the process of its bundle, so that what the Mac grants a bundle (accessibility trust) reaches it.
TEST_F(ConnectedPlatformTest, AServiceJoinsAsABackgroundProcessAndTheApplicationAsAnAgent) {
    for (const auto& [role, policy] : {std::pair(ProcessRole::service, ActivationPolicy::prohibited),
                                       std::pair(ProcessRole::application, ActivationPolicy::accessory)}) {
        // The platform lives for one round of the loop, so the first is gone before the second
        // joins under the same process id.
        const auto platform = connectPlatform(role);
        const auto running = platform->workspace().runningApplication(getpid());
        ASSERT_TRUE(running.has_value());
        EXPECT_EQ(running->activationPolicy, policy);
        EXPECT_EQ(running->bundleIdentifier, Bundle::main().identifier());
    }
}

// The person, at another process's command line, drags the application's item off the bar.
TEST_F(ConnectedPlatformTest, AnItemThePersonDragsOffTheBarIsToldToItsOwner) {
    const auto platform = connectPlatform(ProcessRole::application);
    const auto item = platform->statusBar().statusItem(30);
    item->setAutosaveName("dragged");
    bool heard = false;
    item->setVisibilityChangeHandler([&] { heard = true; });

    // The drag is made by another process, so the item can learn of it only by a message from the
    // simulator. That is why the loop has to run before the handler is heard.
    const test::ToolResult drag = simulator.run({"drag", std::to_string(item->windowNumber()), "--off"});
    // Checked before the wait, so that a failed command shows its own error and not just a handler
    // that was not called.
    ASSERT_EQ(drag.status, 0) << drag.err;

    ASSERT_TRUE(test::runUntil(loop, [&] { return heard; }));
    EXPECT_FALSE(item->isVisible());
}

TEST_F(ConnectedPlatformTest, SaysWhenTheSimulatedMacIsNotRunning) {
    const test::TemporaryFolder empty("no-sim");
    // The folder is new and holds no socket, so nothing can answer at this path.
    setSocket(empty.path() / "vell-sim.sock");
    try {
        connectPlatform(ProcessRole::application);
        // Reached only if connecting did not throw. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "connected to nothing";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("vell-sim is not running at " + (empty.path() / "vell-sim.sock").string()));
    }
}

}  // namespace
}  // namespace vell
