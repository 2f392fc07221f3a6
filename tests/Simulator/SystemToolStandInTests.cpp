#include "Simulator/Protocol/CallNames.h"
#include "tests/Simulator/SimulatorProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::sim::test {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;
using vell::test::runTool;
using vell::test::ToolResult;

// The killall and tccutil of the build acting on a vell-sim of the test's own, with Vell connected to it.
class SystemToolStandInTest : public ::testing::Test {
protected:
    ToolResult run(const std::string& tool, const std::vector<std::string>& arguments) const {
        return runTool(tool, arguments, {{"VELL_SIM_SOCKET", simulator.socket().string()}});
    }
    bool isRunning(const std::string& bundleIdentifier) const {
        for (const json& application : vell->call(callNames::workspace::runningApplications).result) {
            if (application.value("bundleIdentifier", json()) == bundleIdentifier) return true;
        }
        return false;
    }
    bool isTrusted() const { return vell->call(callNames::accessibility::isProcessTrusted, {{"prompt", false}}).result == true; }
    bool mayCapture() const { return vell->call(callNames::capture::preflight).result == true; }

    SimulatorProcess simulator;
    std::unique_ptr<SocketLink> vell = simulator.connectAsVell();
};

TEST_F(SystemToolStandInTest, KillallQuitsTheApplicationsOfThatProcessNameAndFailsWhenNoneRuns) {
    ASSERT_TRUE(isRunning("com.apple.controlcenter"));
    const ToolResult first = run("killall", {"ControlCenter"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_FALSE(isRunning("com.apple.controlcenter"));

    const ToolResult again = run("killall", {"ControlCenter"});
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.err, HasSubstr("No matching processes"));
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{}, {"a", "b"}}) {
        EXPECT_EQ(run("killall", wrong).status, 1) << wrong.size();
    }
}

TEST_F(SystemToolStandInTest, TccutilTakesBackEachPermissionOfTheBundleIdentifier) {
    ASSERT_EQ(simulator.run({"grant", "accessibility", "com.dravik.Vell"}).status, 0);
    ASSERT_EQ(simulator.run({"grant", "screen-capture", "com.dravik.Vell"}).status, 0);
    ASSERT_TRUE(isTrusted());
    ASSERT_TRUE(mayCapture());

    EXPECT_EQ(run("tccutil", {"reset", "Accessibility", "com.dravik.Vell"}).status, 0);
    EXPECT_FALSE(isTrusted());
    EXPECT_TRUE(mayCapture());
    EXPECT_EQ(run("tccutil", {"reset", "ScreenCapture", "com.dravik.Vell"}).status, 0);
    EXPECT_FALSE(mayCapture());

    const std::vector<std::vector<std::string>> refused = {
        {"reset", "Camera", "com.dravik.Vell"}, {"reset", "Accessibility"}, {"clear", "Accessibility", "x"}, {}};
    for (const auto& arguments : refused) {
        const ToolResult result = run("tccutil", arguments);
        EXPECT_EQ(result.status, 1) << arguments.size();
        EXPECT_THAT(result.err, HasSubstr("tccutil: "));
    }
}

TEST_F(SystemToolStandInTest, WithoutASimulatorTheToolsFail) {
    simulator.stop();
    for (const char* tool : {"killall", "tccutil"}) {
        const ToolResult result = run(tool, {"reset", "Accessibility", "com.dravik.Vell"});
        EXPECT_EQ(result.status, 1) << tool;
        EXPECT_THAT(result.err, HasSubstr(std::string(tool) + ": ")) << tool;
    }
}

}  // namespace
}  // namespace vell::sim::test
