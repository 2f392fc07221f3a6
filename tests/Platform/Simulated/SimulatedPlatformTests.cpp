#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/StatusBar/StatusBar.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "tests/Simulator/RecordingLink.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Simulator/SimulatorProcess.h"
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

// A second platform on the simulated MacBook, over a link that notes every call.
class SimulatedPlatformTest : public sim::test::SimulatedMacTest {
protected:
    std::vector<std::string> calls() {
        std::vector<std::string> methods;
        for (const auto& call : recording.takeCalls()) methods.push_back(call.method);
        return methods;
    }

    std::unique_ptr<test::RecordingLink> link = std::make_unique<test::RecordingLink>(vell);
    test::RecordingLink& recording = *link;
    SimulatedPlatform recorded{std::move(link)};
};

TEST_F(SimulatedPlatformTest, MakesEachFacilityOnceOnFirstUseAndAsksNothingBefore) {
    EXPECT_THAT(calls(), ElementsAre()) << "making the platform asks the simulator nothing";
    Screens& screens = recorded.screens();
    EXPECT_EQ(&recorded.screens(), &screens);
    EXPECT_THAT(calls(), ElementsAre("notifications.subscribe")) << "the screens subscribe once, as they are made";
    EXPECT_EQ(recorded.windowServer().mainDisplayID(), builtIn);
    EXPECT_THAT(calls(), ElementsAre("windowServer.mainDisplay"));
}

// connectPlatform with vell-sim's socket named in the environment, as the executables find it.
class ConnectedPlatformTest : public test::VirtualTimeFixture {
protected:
    ConnectedPlatformTest() { setSocket(simulator.socket()); }
    ~ConnectedPlatformTest() override { unsetenv("VELL_SIM_SOCKET"); }

    static void setSocket(const std::filesystem::path& socket) { setenv("VELL_SIM_SOCKET", socket.c_str(), 1); }

    sim::test::SimulatorProcess simulator;
};

// Each as the process of its bundle, so that what the Mac grants a bundle (accessibility trust) reaches it.
TEST_F(ConnectedPlatformTest, AServiceJoinsAsABackgroundProcessAndTheApplicationAsAnAgent) {
    for (const auto& [role, policy] : {std::pair(ProcessRole::service, ActivationPolicy::prohibited),
                                       std::pair(ProcessRole::application, ActivationPolicy::accessory)}) {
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

    const test::ToolResult drag = simulator.run({"drag", std::to_string(item->windowNumber()), "--off"});
    ASSERT_EQ(drag.status, 0) << drag.err;

    ASSERT_TRUE(test::runUntil(loop, [&] { return heard; }));
    EXPECT_FALSE(item->isVisible());
}

TEST_F(ConnectedPlatformTest, SaysWhenTheSimulatedMacIsNotRunning) {
    const test::TemporaryFolder empty("no-sim");
    setSocket(empty.path() / "vell-sim.sock");
    try {
        connectPlatform(ProcessRole::application);
        FAIL() << "connected to nothing";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("vell-sim is not running at " + (empty.path() / "vell-sim.sock").string()));
    }
}

}  // namespace
}  // namespace vell
