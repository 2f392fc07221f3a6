/*
 * Drives the settings' Automation pane by mouse and keys, then checks who may change a setting by
 * URL. The fixture stores the defaults that bring up this pane, and the test reads results back
 * from the stored defaults and from a count of Vell's windows. Its steps build on one another: the
 * switch gives the keys their starting focus, and the stored list decides how the two URLs are
 * received.
 */
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <optional>

namespace vell {
namespace {

using test::parseWindows;
using test::runDefaults;
using test::VellSettingsOnSimulatorTest;

// The settings window opened on the Automation pane, its sheets answered before.
class VellAutomationPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellAutomationPaneOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              // A failed ASSERT_EQ returns from this lambda alone, leaving the later defaults
              // unwritten.
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Automation"}).status, 0);
          }) {}

    // Key codes go to the simulator as text: in the test 48 moves the focus on and 49 presses the
    // focused button.
    bool press(const char* keyCode) { return simulator.run({"key", keyCode}).status == 0; }
    // Vell's windows that show what it drew.
    int vellWindowsShown() {
        int shown = 0;
        for (const test::ListedWindow& window : parseWindows(simulator.run({"windows"}).out)) {
            // The condition adds 1 or 0, so a window without a picture or off screen doesn't
            // count.
            shown += window.bundleIdentifier == kDomain && window.hasImage && window.onScreen;
        }
        return shown;
    }
};

// The person clicks the scheme's switch on, tabs to the field, types Finder's bundle identifier and presses "Add";
// Finder's settings URL then acts at once, while one from an application not listed asks the person first.
TEST_F(VellAutomationPaneOnSimulatorTest, AnApplicationAddedByHandSendsURLsWithoutAPromptAndAnotherIsAsked) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); })) << simulator.run({"windows"}).out;
    const auto schemeEnabled = [&] { return defaults({"read", kDomain, "SettingsURIEnabled"}).out == "1\n"; };
    const Rect frame = settingsWindow()->frame;
    std::optional<Point> schemeSwitch;
    ASSERT_TRUE(waitFor([&] { return (schemeSwitch = test::findSwitch(look(), frame)).has_value(); }));
    // The cast drops the fraction, 300.5 becoming "300", where std::to_string on the double would
    // give "300.500000".
    ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(schemeSwitch->x)),
                             std::to_string(static_cast<int>(schemeSwitch->y))})
                  .status,
              0);
    ASSERT_TRUE(waitFor(schemeEnabled)) << "the pane's first checkbox is the switch";
    ASSERT_TRUE(press("48"));  // from the switch to the field
    ASSERT_EQ(simulator.run({"type", "com.apple.finder"}).status, 0);
    ASSERT_TRUE(press("48"));  // to "Add"
    ASSERT_TRUE(press("49"));
    EXPECT_TRUE(waitFor([&] {
        // The whole printed array must match, so a second entry or a duplicate would fail too.
        return defaults({"read", kDomain, "SettingsURIWhitelist"}).out == "(\n    \"com.apple.finder\"\n)\n";
    })) << defaults({"read", kDomain, "SettingsURIWhitelist"}).out;

    // The settings window may be in this count, so the checks below compare with it and not with
    // zero.
    const int windows = vellWindowsShown();
    ASSERT_EQ(simulator.run({"open-url", "vell://set?key=showOnHover&value=true", "--from", "com.apple.finder"}).status,
              0);
    // Waiting for the stored value first means the windows are counted after the URL has acted,
    // not before.
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "ShowOnHover"}).out == "1\n"; }));
    EXPECT_EQ(vellWindowsShown(), windows) << "no prompt for a listed application";

    ASSERT_EQ(simulator.run({"launch", "com.example.stranger", "--name", "Stranger"}).status, 0);
    // This URL asks for the opposite of the stored true, so a change made without asking would
    // read "0".
    ASSERT_EQ(
        simulator.run({"open-url", "vell://set?key=showOnHover&value=false", "--from", "com.example.stranger"}).status,
        0);
    EXPECT_TRUE(waitFor([&] { return vellWindowsShown() > windows; })) << simulator.run({"windows"}).out;
    EXPECT_EQ(defaults({"read", kDomain, "ShowOnHover"}).out, "1\n") << "nothing changes before the person answers";
}

}  // namespace
}  // namespace vell
