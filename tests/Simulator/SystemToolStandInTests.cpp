#include "Simulator/Protocol/CallNames.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace vell::sim::test {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;
using vell::test::runTool;
using vell::test::ToolResult;

// The killall, tccutil and launchctl of the build acting on a vell-sim of the test's own (the default scenario
// unless told otherwise), with Vell connected to it.
class SystemToolStandInTest : public ::testing::Test {
protected:
    SystemToolStandInTest() = default;
    explicit SystemToolStandInTest(const std::vector<std::string>& serveArguments) : simulator(serveArguments) {}

    // The socket path goes in the tool's environment, so the command reaches this test's
    // simulator.
    ToolResult run(const std::string& tool, const std::vector<std::string>& arguments) const {
        return runTool(tool, arguments, {{"VELL_SIM_SOCKET", simulator.socket().string()}});
    }
    bool isRunning(const std::string& bundleIdentifier) const {
        // An application without a bundle identifier yields a JSON null here, which equals no
        // string, so it is passed over instead of throwing.
        for (const json& application : vell->call(callNames::workspace::runningApplications).result) {
            if (application.value("bundleIdentifier", json()) == bundleIdentifier) return true;
        }
        return false;
    }
    // Answers the first match, or nothing when no such application runs. Comparing two answers
    // tells a restart from a process left alone.
    std::optional<int> pidOf(const std::string& bundleIdentifier) const {
        for (const json& application : vell->call(callNames::workspace::runningApplications).result) {
            if (application.value("bundleIdentifier", json()) == bundleIdentifier) return application.at("pid").get<int>();
        }
        return std::nullopt;
    }
    // Asks without a prompt, so that looking at the permission does not also request it.
    bool isTrusted() const { return vell->call(callNames::accessibility::isProcessTrusted, {{"prompt", false}}).result == true; }
    bool mayCapture() const { return vell->call(callNames::capture::preflight).result == true; }

    SimulatorProcess simulator;
    // Declared after the simulator because its initializer connects to it; on the way out the
    // connection therefore closes before the server stops.
    std::unique_ptr<SocketLink> vell = simulator.connectAsVell();
};

// An application with an item, and the launch agent whose job runs it.
std::vector<std::string> serveWithLaunchAgent(const vell::test::TemporaryFolder& folder) {
    const std::filesystem::path scenario = folder.path() / "scenario.json";
    // The stream is a temporary, closed at the end of this statement, so the whole scenario is on
    // disk before the path is handed to the server.
    std::ofstream(scenario) << R"({
        "displays": [ { "size": [1000, 700] } ],
        "applications": [ { "bundleIdentifier": "com.example.weather", "name": "Weather",
                            "items": [ { "autosaveName": "w" } ] } ],
        "launchAgents": [ { "label": "com.example.weather.agent",
                            "programArguments": ["/Applications/Weather.app/Contents/MacOS/Weather", "-x"] } ] })";
    return {"--scenario", scenario.string()};
}

// The scenario's folder, a base so that it is made before the simulator that reads the scenario in it.
struct LaunchAgentScenarioFolder {
    // Removed after the simulator has stopped, since bases are destroyed in reverse order.
    const vell::test::TemporaryFolder scenarioFolder{"launch-agent-scenario"};
};

class LaunchctlStandInTest : private LaunchAgentScenarioFolder, public SystemToolStandInTest {
protected:
    // Bases are built in the order the class lists them, so scenarioFolder already exists when it
    // is passed here. Swapping the two bases would read a folder that is not yet constructed.
    LaunchctlStandInTest() : SystemToolStandInTest(serveWithLaunchAgent(scenarioFolder)) {}
};

TEST_F(SystemToolStandInTest, KillallQuitsTheApplicationsOfThatProcessNameAndFailsWhenNoneRuns) {
    ASSERT_TRUE(isRunning("com.apple.controlcenter"));
    const ToolResult first = run("killall", {"ControlCenter"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_FALSE(isRunning("com.apple.controlcenter"));

    // The same command now finds nothing to quit, which shows that the status depends on a match
    // and not just on the arguments.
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

    // The permissions are taken back one at a time: after the first reset capture must still be
    // allowed, which a reset of both would fail.
    EXPECT_EQ(run("tccutil", {"reset", "Accessibility", "com.dravik.Vell"}).status, 0);
    EXPECT_FALSE(isTrusted());
    EXPECT_TRUE(mayCapture());
    EXPECT_EQ(run("tccutil", {"reset", "ScreenCapture", "com.dravik.Vell"}).status, 0);
    EXPECT_FALSE(mayCapture());

    // In turn: a service the tool does not take, no bundle identifier, an unknown verb, and no
    // arguments.
    const std::vector<std::vector<std::string>> refused = {
        {"reset", "Camera", "com.dravik.Vell"}, {"reset", "Accessibility"}, {"clear", "Accessibility", "x"}, {}};
    for (const auto& arguments : refused) {
        const ToolResult result = run("tccutil", arguments);
        EXPECT_EQ(result.status, 1) << arguments.size();
        EXPECT_THAT(result.err, HasSubstr("tccutil: "));
    }
}

TEST_F(LaunchctlStandInTest, KickstartRestartsTheAgentsApplicationOnlyInTheCallersDomain) {
    // A job is named by domain and label, such as gui/501/com.example.weather.agent for user 501.
    const std::string domain = "gui/" + std::to_string(::getuid()) + "/";
    const std::optional<int> before = pidOf("com.example.weather");
    ASSERT_TRUE(before);

    EXPECT_EQ(run("launchctl", {"kickstart", domain + "com.example.weather.agent"}).status, 0);
    EXPECT_EQ(pidOf("com.example.weather"), before) << "a running job is left alone without -k";

    // With -k the running job is ended and started again, so the application comes back under a
    // new process number.
    const ToolResult restarted = run("launchctl", {"kickstart", "-k", domain + "com.example.weather.agent"});
    EXPECT_EQ(restarted.status, 0) << restarted.err;
    const std::optional<int> after = pidOf("com.example.weather");
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_THAT(simulator.run({"layout"}).out, HasSubstr("\t" + std::to_string(*after) + "\tWeather\tw\ton-screen"))
        << "its item is back on the bar";

    // For user 501 this is gui/502/, a domain that is not the caller's. The other refusals are an
    // unknown label, an empty label, another subcommand, an unknown option and no arguments.
    const std::string otherDomain = "gui/" + std::to_string(::getuid() + 1) + "/";
    const std::vector<std::vector<std::string>> refused = {
        {"kickstart", "-k", otherDomain + "com.example.weather.agent"},
        {"kickstart", "-k", domain + "com.example.unknown"},
        {"kickstart", "-k", domain},
        {"list"},
        {"kickstart", "-x", domain + "com.example.weather.agent"},
        {}};
    for (const auto& arguments : refused) {
        const ToolResult result = run("launchctl", arguments);
        EXPECT_EQ(result.status, 1) << arguments.size();
        EXPECT_THAT(result.err, HasSubstr("launchctl: "));
    }
    // None of the refused calls restarted the application on its way to failing.
    EXPECT_EQ(pidOf("com.example.weather"), after);
}

TEST_F(SystemToolStandInTest, WithoutASimulatorTheToolsFail) {
    // The socket path in the tools' environment now leads to no server. The prefix checked below
    // tells which tool reported the failure.
    simulator.stop();
    for (const char* tool : {"killall", "tccutil", "launchctl"}) {
        const ToolResult result = run(tool, {"reset", "Accessibility", "com.dravik.Vell"});
        EXPECT_EQ(result.status, 1) << tool;
        EXPECT_THAT(result.err, HasSubstr(std::string(tool) + ": ")) << tool;
    }
}

}  // namespace
}  // namespace vell::sim::test
