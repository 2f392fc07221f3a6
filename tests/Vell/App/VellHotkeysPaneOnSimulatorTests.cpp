/*
 * Drives Vell's settings window on the simulator from a stored pane choice to a working hotkey.
 * The fixture writes the defaults first, then the test finds a recorder by its pixels, clicks it
 * and sends a key combination. The same combination is sent twice: the first press has to end up
 * in the defaults, the second has to raise a notification.
 */
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <algorithm>

namespace vell {
namespace {

using test::runDefaults;
using test::Screenshot;
using test::VellSettingsOnSimulatorTest;

// The settings window opened on the Hotkeys pane, its sheets answered before.
class VellHotkeysPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellHotkeysPaneOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Hotkeys"}).status, 0);
          }) {}

    std::string storedHotkeys() { return defaults({"read", kDomain, "Hotkeys"}).out; }
};

TEST_F(VellHotkeysPaneOnSimulatorTest, ARecordedCombinationIsStoredByItsOwnerAndThenSwitchesZenMode) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); })) << simulator.run({"windows"}).out;
    const Rect frame = settingsWindow()->frame;
    std::optional<Point> zenRecorder;
    // Each poll takes a fresh look, and the point found by the last one stays in zenRecorder for
    // the click below.
    ASSERT_TRUE(waitFor([&] { return (zenRecorder = test::lastRecorder(look(), frame)).has_value(); }));
    // With no entry beforehand, one found later can only come from this recording.
    ASSERT_EQ(storedHotkeys().find("ToggleZenMode"), std::string::npos) << storedHotkeys();

    // Sampled before the click, at the point clicked, so that a change of colour there tells when
    // keys can be sent.
    const Screenshot::Colour idle = look().at(*zenRecorder);
    ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(zenRecorder->x)),
                             std::to_string(static_cast<int>(zenRecorder->y))})
                  .status,
              0);
    ASSERT_TRUE(waitFor([&] { return look().at(*zenRecorder) != idle; })) << "the recorder shows it is recording";

    // Control, Option and Command (1 + 2 + 8) with the key Z (6), recorded: the JSON [6,11] as data, which the
    // defaults tool prints in groups of four bytes.
    ASSERT_EQ(simulator.run({"key", "6", "--modifiers", "ctrl,opt,cmd"}).status, 0);
    EXPECT_TRUE(waitFor([&] {
        const std::string stored = storedHotkeys();
        // The bytes 5b 36 2c 31 31 5d spell [6,11]; the space falls after the fourth.
        return stored.find("ToggleZenMode") != std::string::npos && stored.find("5b362c31 315d") != std::string::npos;
    })) << storedHotkeys();

    ASSERT_EQ(simulator.run({"key", "6", "--modifiers", "ctrl,opt,cmd"}).status, 0);
    EXPECT_TRUE(waitFor([&] {
        // The tab ends the name, so a longer name with the same beginning doesn't match.
        return std::ranges::any_of(notifications(),
                                   [](const std::string& line) { return line.starts_with("HotkeyToggleFeedback\t"); });
    })) << simulator.run({"notifications"}).out;
}

}  // namespace
}  // namespace vell
