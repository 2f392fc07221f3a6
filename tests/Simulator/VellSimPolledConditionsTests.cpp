/*
 * Sets conditions that an application has to ask for, such as sound output, Wi-Fi, VPN and
 * location, and compares two views of them. The commands of vell-sim make the changes as the
 * person would, then the `system` command and calls over Vell's connection must both tell the new
 * state. Permissions and locations are also pushed to subscribers, which one test hears on its own
 * run loop. Later steps rest on the state left by earlier ones.
 */
#include "Platform/Concurrency/RunLoop.h"
#include "Simulator/Link/SocketLink.h"
#include "tests/Simulator/SimulatorProcess.h"
#include "tests/Support/RunLoopWait.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vell::sim::test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

class VellSimPolledConditionsTest : public ::testing::Test {
protected:
    // Records a failure without ending the test, printing the arguments because many calls share
    // this check.
    void runOrFail(const std::vector<std::string>& arguments) {
        const vell::test::ToolResult result = simulator.run(arguments);
        EXPECT_EQ(result.status, 0) << ::testing::PrintToString(arguments) << ": " << result.err;
    }
    std::string systemLines() { return simulator.run({"system"}).out; }
    // For calls that must succeed; a call expected to be refused goes to the link directly.
    json answer(const char* call, json args = json::object()) {
        const Reply reply = vell->call(call, std::move(args));
        EXPECT_TRUE(reply.ok()) << call << ": " << reply.message;
        return reply.result;
    }

    SimulatorProcess simulator;
    std::unique_ptr<SocketLink> vell = simulator.connectAsVell();
};

// Each command changes what the Mac answers an application and what `system` tells.
TEST_F(VellSimPolledConditionsTest, TheCommandsSetWhatTheMacAnswers) {
    runOrFail({"audio-output", "AirPods"});
    runOrFail({"microphone", "on"});
    runOrFail({"camera", "on"});
    runOrFail({"vpn", "on", "--interface", "ppp0"});
    runOrFail({"wifi", "Home"});
    runOrFail({"bluetooth", "Mouse", "connected"});
    runOrFail({"bluetooth", "Keys", "paired"});
    runOrFail({"location", "48.8584", "2.2945"});
    runOrFail({"focus-authorization", "com.dravik.Vell", "authorized"});

    const std::string told = systemLines();
    // One unbroken piece, so the order of the lines counts as well as their content. Devices keep
    // the order in which they were added.
    EXPECT_THAT(told, HasSubstr("audioOutput\t\"AirPods\"\nmicrophoneInUse\ttrue\ncameraInUse\ttrue\n"
                                "vpnInterface\t\"ppp0\"\nwifi\t{\"ssid\":\"Home\"}\n"
                                "bluetoothDevices\t[{\"connected\":true,\"name\":\"Mouse\"},"
                                "{\"connected\":false,\"name\":\"Keys\"}]\n"
                                "location\t{\"latitude\":48.8584,\"longitude\":2.2945}\n"
                                "authorizations\t[{\"bundleIdentifier\":\"com.dravik.Vell\",\"decision\":\"authorized\","
                                "\"permission\":\"focusStatus\"}]\n"));

    // The name is asked of the device the first call answers, so both steps of the lookup are
    // covered.
    const json output = answer("system.audioDefaultOutputDevice");
    EXPECT_EQ(answer("system.audioObjectName", {{"object", output}}), "AirPods");
    // A VPN shows as its interface's name among the scoped proxy settings, where an application
    // can look for it.
    EXPECT_TRUE(answer("system.proxySettings").at("__SCOPED__").contains("ppp0"));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(answer("system.wifiInterface"), (json{{"ssid", "Home"}}));
    EXPECT_EQ(answer("system.focusStatus"), (json{{"isFocused", false}}));
    // Setting a place decides nothing about the permission: it still reads 0, and the location
    // call below is refused.
    EXPECT_EQ(answer("system.locationAuthorization"), 0);
    EXPECT_FALSE(vell->call("system.location").ok()) << "not allowed to locate";

    runOrFail({"location-authorization", "com.dravik.Vell", "authorized"});
    EXPECT_EQ(answer("system.location"), (json{{"latitude", 48.8584}, {"longitude", 2.2945}}));
    runOrFail({"location", "fail"});
    // A failed fix is a successful call with a null result, unlike the refusal before permission
    // was given.
    EXPECT_EQ(answer("system.location"), json());

    runOrFail({"audio-output", "none"});
    runOrFail({"wifi", "none"});
    runOrFail({"vpn", "off"});
    runOrFail({"bluetooth", "Keys", "unpaired"});
    EXPECT_EQ(answer("system.audioDefaultOutputDevice"), 0);
    // With "none" there is no interface and the answer is null; with "off", below, the interface
    // is there but its network name is null.
    EXPECT_EQ(answer("system.wifiInterface"), json());
    EXPECT_FALSE(answer("system.proxySettings").at("__SCOPED__").contains("ppp0"));
    // The unpaired device is gone from the list, while the connected one stays.
    EXPECT_EQ(answer("system.bluetoothPairedDevices"), (json::array({{{"connected", true}, {"name", "Mouse"}}})));
    runOrFail({"wifi", "off"});
    EXPECT_EQ(answer("system.wifiInterface"), (json{{"ssid", nullptr}}));
}

// The person's decisions and the Mac's new places reach every process.
TEST_F(VellSimPolledConditionsTest, DecisionsAndLocationsAreAnnounced) {
    // Handlers run on this loop, so nothing arrives in `heard` until runUntil turns it.
    RunLoop pushes;
    std::vector<json> heard;
    const auto listener = SocketLink::connect(simulator.socket(), &pushes);
    const auto handler = listener->addPushHandler("notification", [&](const json& push) {
        const std::string name = push.at("name").get<std::string>();
        if (name == "authorizationDidChange" || name == "locationDidChange") heard.push_back(push.at("info"));
    });
    ASSERT_TRUE(listener->call("notifications.subscribe").ok());
    runOrFail({"location-authorization", "com.dravik.Vell", "denied"});
    // Repeated on purpose. A second announcement would stand second in `heard` and break the
    // comparison, although the count could still reach 3.
    runOrFail({"location-authorization", "com.dravik.Vell", "denied"});
    runOrFail({"location", "1", "2"});
    runOrFail({"location", "fail"});
    EXPECT_TRUE(vell::test::runUntil(pushes, [&] { return heard.size() == 3; }));
    EXPECT_THAT(heard, ::testing::ElementsAre(json{{"permission", "location"}, {"bundleIdentifier", "com.dravik.Vell"}},
                                              json{{"latitude", 1.0}, {"longitude", 2.0}}, json{{"failed", true}}))
        << "a decision made again is no change";
    listener->removePushHandler(handler);
}

TEST_F(VellSimPolledConditionsTest, WrongArgumentsFailWithOneLine) {
    // Some are malformed, others well formed but impossible: an interface given while turning the
    // VPN off, a latitude of 91, a device that was not paired, a process number nobody has.
    const std::vector<std::vector<std::string>> wrong = {
        {"audio-output"},
        {"microphone", "maybe"},
        {"camera"},
        {"vpn", "up"},
        {"vpn", "off", "--interface", "utun1"},
        {"wifi"},
        {"bluetooth", "Mouse"},
        {"bluetooth", "Mouse", "nearby"},
        {"bluetooth", "Nobody", "unpaired"},
        {"location", "north"},
        {"location", "91", "0"},
        {"location", "1", "west"},
        {"focus-authorization", "com.dravik.Vell", "maybe"},
        {"location-authorization", "99999", "authorized"},
    };
    for (const auto& arguments : wrong) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const vell::test::ToolResult result = simulator.run(arguments);
        EXPECT_NE(result.status, 0);
        // Counting newlines holds the message to one line; a usage text after it would fail.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_THAT(result.err, ::testing::StartsWith("vell-sim: "));
    }
}

}  // namespace
}  // namespace vell::sim::test
