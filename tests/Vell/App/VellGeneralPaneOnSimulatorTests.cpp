#include "Platform/Coding/Json.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::paneSwitches;
using test::runDefaults;
using test::VellSettingsOnSimulatorTest;

// Vell launched before with its sheets answered, its settings window opening on the General pane; a person finds
// the pane's switches as they look, down the column of their white boxes.
class VellGeneralPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    // `more` writes more settings.
    explicit VellGeneralPaneOnSimulatorTest(Preparation more = {})
        : VellSettingsOnSimulatorTest([more](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "General"}).status, 0);
              if (more) more(configHome);
          }) {}

    std::string storedSimpleMode() { return defaults({"read", kDomain, "SimpleMode"}).out; }
    // Vell still runs, its settings window on screen.
    bool isAlive(test::ToolProcess& process) { return !process.poll() && settingsWindow().has_value(); }
};

TEST_F(VellGeneralPaneOnSimulatorTest, TurningShowOnHoverOnStoresItAtOnceAndBringsInTheHoverDelayRow) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    std::vector<Point> boxes;
    // Launch at Login, Simple Mode, the descriptions, the Dock icon, the icon, click, hover, scroll.
    constexpr std::size_t kShowOnHover = 6;
    ASSERT_TRUE(waitFor([&] { return (boxes = paneSwitches(stillLook(*frame), *frame)).size() > kShowOnHover; }))
        << boxes.size() << " switches seen";
    const std::vector<Point> before = boxes;
    ASSERT_EQ(defaults({"read", kDomain, "ShowOnHover"}).status, 1) << "never stored yet";

    ASSERT_TRUE(click(before[kShowOnHover]));
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "ShowOnHover"}).out == "1\n"; }));
    EXPECT_TRUE(waitFor([&] {
        const std::vector<Point> after = paneSwitches(look(), *frame);
        // The delay's slider and description push the switch of "Show on scroll" down.
        return after.size() > kShowOnHover + 1 && after[kShowOnHover + 1].y > before[kShowOnHover + 1].y + 20;
    })) << "the hover delay row comes in below the switch";
}

// The pane's first button is the Vell icon's menu, showing "Zel Cube": a click opens it, and the keys Down, Down and
// Return choose its second icon, "Chevron", which is stored and closes the menu.
TEST_F(VellGeneralPaneOnSimulatorTest, AnIconChosenFromTheVellIconMenuIsStored) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    std::optional<Point> button;
    ASSERT_TRUE(waitFor([&] { return (button = test::firstFilledButton(look(), *frame)).has_value(); }));
    ASSERT_EQ(defaults({"read", kDomain, "ZelIcon"}).status, 1) << "never stored yet";
    const auto storedIconName = [&] {
        const nlohmann::json icon =
            nlohmann::json::parse(test::bytesOfDefaultsData(defaults({"read", kDomain, "ZelIcon"}).out), nullptr, false);
        return icon.is_object() ? icon.value("name", "") : "";
    };

    ASSERT_TRUE(click(*button));
    ASSERT_TRUE(waitFor([&] { return shownMenu().has_value(); })) << simulator.run({"windows"}).out;
    for (const char* key : {"125", "125", "36"}) ASSERT_EQ(simulator.run({"key", key}).status, 0);

    EXPECT_TRUE(waitFor([&] { return storedIconName() == "Chevron"; })) << defaults({"read", kDomain, "ZelIcon"}).out;
    EXPECT_TRUE(waitFor([&] { return !shownMenu(); })) << "the menu closes with the choice";
}

// "Simple Mode" ticked on the General pane leaves the window the Simple mode pane alone, and unticked there brings
// the pane list back, each stored at once and each with Vell running on; relaunched in simple mode, Vell opens on
// the Simple mode pane, whose switch unticks it as well.
TEST_F(VellGeneralPaneOnSimulatorTest, SimpleModeTickedAndUntickedBothWaysIsStoredAndVellLivesOnAlsoAfterARelaunch) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    // Launch at Login, then Simple Mode.
    constexpr std::size_t kSimpleMode = 1;
    const auto tickOnTheGeneralPane = [&] {
        std::vector<Point> boxes;
        // Clicked once the pane holds still: a look while it still lays out sees a switch where it was a moment
        // before, and a click there misses it.
        ASSERT_TRUE(waitFor([&] { return (boxes = paneSwitches(stillLook(*frame), *frame)).size() > kSimpleMode; }))
            << boxes.size() << " switches seen";
        ASSERT_TRUE(click(boxes[kSimpleMode]));
        EXPECT_TRUE(waitFor([&] { return storedSimpleMode() == "1\n"; }));
        EXPECT_TRUE(waitFor([&] { return vell.poll() || !paneSwitches(look(), *frame).empty(); }))
            << "the Simple mode pane, alone";
        ASSERT_TRUE(isAlive(vell));
    };

    ASSERT_NO_FATAL_FAILURE(tickOnTheGeneralPane());
    ASSERT_NO_FATAL_FAILURE(untickSimpleModeOfThePaneAlone(*frame));
    EXPECT_TRUE(waitFor([&] { return storedSimpleMode() == "0\n"; }));
    EXPECT_TRUE(waitFor([&] { return vell.poll() || paneSwitches(look(), *frame).size() > kSimpleMode; }))
        << "the General pane again";
    ASSERT_TRUE(isAlive(vell));

    ASSERT_NO_FATAL_FAILURE(tickOnTheGeneralPane());
    ASSERT_EQ(vell.stop(), 0);
    test::ToolProcess relaunched{kVellExecutable, {}, vellEnvironment()};
    const std::optional<Rect> reopened = openSettings();
    ASSERT_TRUE(reopened) << simulator.run({"windows"}).out;
    ASSERT_TRUE(waitFor([&] { return !paneSwitches(look(), *reopened).empty(); }))
        << "the Simple mode pane, alone";
    ASSERT_NO_FATAL_FAILURE(untickSimpleModeOfThePaneAlone(*reopened));
    EXPECT_TRUE(waitFor([&] { return storedSimpleMode() == "0\n"; }));
    EXPECT_TRUE(waitFor([&] { return relaunched.poll() || paneSwitches(look(), *reopened).size() > kSimpleMode; }))
        << "the General pane";
    EXPECT_TRUE(isAlive(relaunched));
    EXPECT_EQ(relaunched.stop(), 0);
}

// Vell launched before with "Show on hover" on and items opened again kept for 15 seconds, so that all three
// sliders of the pane show.
class VellGeneralPaneSlidersOnSimulatorTest : public VellGeneralPaneOnSimulatorTest {
protected:
    VellGeneralPaneSlidersOnSimulatorTest()
        : VellGeneralPaneOnSimulatorTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "ShowOnHover", "-bool", "true"}).status, 0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "TempShowInterval", "-float", "15"}).status, 0);
          }) {}
    std::optional<double> stored(const char* key) {
        const test::ToolResult read = defaults({"read", kDomain, key});
        if (read.status != 0) return std::nullopt;
        return std::stod(read.out);
    }
};

// "Show on hover delay", the rehide interval and "Hide opened items again after", each a bar across its row: the
// person drags along the delay's and the opened items' to three quarters of their bars, which stores some 0.8 of
// the delay's second and 23 of the 30 seconds, each on a whole step.
TEST_F(VellGeneralPaneSlidersOnSimulatorTest, EachSliderSpansItsRowAndADragAlongItStoresTheValueWhereItIsLetGo) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    ASSERT_EQ(simulator.run({"move", std::to_string(static_cast<int>(frame->midX())),
                             std::to_string(static_cast<int>(frame->midY()))})
                  .status,
              0);
    ASSERT_EQ(simulator.run({"scroll", "0", "-40"}).status, 0);
    std::vector<Rect> bars;
    ASSERT_TRUE(waitFor([&] { return (bars = test::findSliderBars(look(), *frame, frame->minX() + 190)).size() == 3; }))
        << bars.size() << " sliders seen";
    for (const Rect& bar : bars) EXPECT_GT(bar.width(), frame->width() / 2) << "across its row";

    ASSERT_TRUE(dragAlong(bars[0], 0.1, 0.78));
    EXPECT_TRUE(waitFor([&] { return std::abs(stored("ShowOnHoverDelay").value_or(0) - 0.8) < 0.15; }))
        << stored("ShowOnHoverDelay").value_or(-1);
    ASSERT_TRUE(dragAlong(bars[2], 0.1, 0.76));
    EXPECT_TRUE(waitFor([&] { return std::abs(stored("TempShowInterval").value_or(0) - 23) < 1.5; }))
        << stored("TempShowInterval").value_or(-1);
    const double kept = stored("TempShowInterval").value_or(0);
    EXPECT_EQ(kept, std::round(kept)) << "on a whole step";
    EXPECT_EQ(stored("RehideInterval"), std::nullopt) << "the slider between them untouched";
}

}  // namespace
}  // namespace vell
