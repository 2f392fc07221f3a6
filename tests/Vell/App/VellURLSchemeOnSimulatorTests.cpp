#include "Platform/Log/LogText.h"
#include "Simulator/Link/SocketLink.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

// The real Vell on `vell-sim serve` taking "vell" URLs as other applications send them, a flood of them included,
// with its diagnostic log on.

namespace vell {
namespace {

using test::parseWindows;
using test::runDefaults;

constexpr char kTrusted[] = "com.example.trusted";
constexpr char kStranger[] = "com.example.stranger";

class VellURLSchemeOnSimulatorTest : public test::VellWithDiagnosticLogTest {
protected:
    VellURLSchemeOnSimulatorTest()
        : VellWithDiagnosticLogTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "SettingsURIEnabled", "-bool", "true"}).status, 0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "SettingsURIWhitelist", "-array", kTrusted}).status, 0);
          }) {
        for (const char* application : {kTrusted, kStranger}) {
            EXPECT_EQ(simulator.run({"launch", application, "--name", application}).status, 0);
        }
    }

    void openURL(const std::string& url, const char* from) {
        ASSERT_EQ(simulator.run({"open-url", url, "--from", from}).status, 0) << url;
    }
    std::string rehideInterval() { return defaults({"read", kDomain, "RehideInterval"}).out; }
    // Vell's untitled windows on screen with what it drew: its alerts.
    int alertsShown() {
        int shown = 0;
        for (const test::ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            shown += window.bundleIdentifier == kDomain && window.title.empty() && window.hasImage &&
                     window.onScreen && window.frame.width() > 100;
        }
        return shown;
    }
    // The text of every diagnostic log file of this home, one after another.
    std::string logText() const {
        std::string text;
        for (const auto& file : std::filesystem::directory_iterator(home.path() / "state" / "Vell" / "Logs")) {
            text += test::readFile(file.path());
        }
        return text;
    }
};

// Thirty settings commands from an application nobody allowed bring up one prompt; the whitelisted application's
// command, sent while it is open, acts at once; the person's denial (Escape) holds for what the stranger sends
// next.
TEST_F(VellURLSchemeOnSimulatorTest, AFloodFromAnApplicationNotAllowedBringsUpOnePromptAndHoldsNoOneBack) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    for (int i = 0; i < 30; ++i) openURL("vell://set?key=rehideInterval&value=" + std::to_string(30 + i), kStranger);
    ASSERT_TRUE(waitFor([&] { return alertsShown() == 1; })) << simulator.run({"windows"}).out;
    openURL("vell://set?key=rehideInterval&value=78", kTrusted);
    EXPECT_TRUE(waitFor([&] { return rehideInterval() == "78\n"; })) << "not held behind the prompt";
    EXPECT_EQ(alertsShown(), 1) << simulator.run({"windows"}).out;

    ASSERT_EQ(simulator.run({"key", "53"}).status, 0);  // Escape: the alert's Deny
    ASSERT_TRUE(waitFor([&] { return alertsShown() == 0; })) << simulator.run({"windows"}).out;
    for (int i = 0; i < 5; ++i) openURL("vell://set?key=rehideInterval&value=20", kStranger);
    openURL("vell://set?key=rehideInterval&value=79", kTrusted);  // taken after the stranger's, in order
    ASSERT_TRUE(waitFor([&] { return rehideInterval() == "79\n"; }));
    EXPECT_EQ(alertsShown(), 0) << "a denied application is not asked about again";

    const std::string log = logText();
    const auto count = [&log](const std::string& part) {
        std::size_t found = 0;
        for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count("[SettingsURIHandler] Settings URI: Waiting for the answer about com.example.stranger"), 1u);
    EXPECT_EQ(count("[SettingsURIHandler] Settings URI: User denied com.example.stranger"), 1u);
    EXPECT_EQ(count("Settings URI: Set rehideInterval = "), 2u) << "the trusted application's two sets alone";
}

// Megabytes of URL from no sender, a long value from a whitelisted one and a NUL byte in a key: the log takes a
// bounded line for each, with no byte of control in it.
TEST_F(VellURLSchemeOnSimulatorTest, TheLogKeepsToBoundedLinesOfTextWhateverTheURLsHold) {
    ASSERT_TRUE(waitUntilSettled()) << "the log is on";
    // The command line carries no argument of megabytes: the URLs go over a link of the test's own.
    const auto control = sim::SocketLink::connect(simulator.socket(), nullptr);
    const std::string huge(4 * 1024 * 1024, 'x');
    for (int i = 0; i < 10; ++i) {
        for (const std::string& url : {"vell://frobnicate?x=" + huge, "vell://set?key=" + huge + "&value=1"}) {
            ASSERT_TRUE(control->call("control.openURL", {{"url", url}}).ok());
        }
    }
    const std::string value(1024 * 1024, 'v');
    ASSERT_TRUE(control->call("control.openURL", {{"url", "vell://set?key=rehideInterval&value=" + value},
                                                   {"from", {{"bundleIdentifier", kTrusted}}}})
                    .ok());
    ASSERT_TRUE(control->call("control.openURL", {{"url", "vell://set?key=rehide%00Interval%0Aforged&value=5"},
                                                   {"from", {{"bundleIdentifier", kTrusted}}}})
                    .ok());
    openURL("vell://set?key=rehideInterval&value=77", kTrusted);  // taken after the others, in order
    ASSERT_TRUE(waitFor([&] { return rehideInterval() == "77\n"; }));
    ASSERT_TRUE(waitFor([&] { return logText().find("Settings URI: Set rehideInterval = 77") != std::string::npos; }));

    const std::string log = logText();
    EXPECT_LT(log.size(), 1024u * 1024u) << "20 URLs of 4 MiB and one of 1 MiB";
    EXPECT_EQ(log.find('\0'), std::string::npos);
    std::size_t longest = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
    EXPECT_LE(longest, kMaxLogMessageBytes + 100) << "the message and the line's time, level and category";
    EXPECT_THAT(log, ::testing::HasSubstr("Received unrecognized vell:// URL: vell://frobnicate (4194324 bytes)"));
    EXPECT_THAT(log, ::testing::HasSubstr("Settings URI: Cannot determine sender bundle ID, ignoring: vell://set "
                                          "(4194327 bytes)"));
    EXPECT_THAT(log, ::testing::HasSubstr("Invalid key 'rehide\\x00Interval\\nforged'"));
    EXPECT_EQ(log.find("\nforged"), std::string::npos) << "no line forged";
}

}  // namespace
}  // namespace vell
