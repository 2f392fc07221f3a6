#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::LayoutItem;
using test::runDefaults;
using test::VellSettingsOnSimulatorTest;

// The settings window opened on the Layout pane, its sheets answered before.
class VellLayoutPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    explicit VellLayoutPaneOnSimulatorTest(Preparation more = {})
        : VellSettingsOnSimulatorTest([more](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Menu Bar Layout"}).status, 0);
              if (more) more(configHome);
          }) {}

    std::vector<LayoutItem> spacerItems() {
        std::vector<LayoutItem> spacers;
        for (const LayoutItem& shown : layout()) {
            if (shown.owner == "Vell" && shown.title.starts_with("Vell.Spacer.")) spacers.push_back(shown);
        }
        return spacers;
    }
    // A point inside the topmost button of the pane's detail as a person finds it: down a line through the
    // buttons' middle, right of the sections' headers, to the first button border, an unbroken dark line with light
    // above and below it (the filled bars above it are dark through, a line of text has gaps), and a little below it.
    static std::optional<Point> firstButton(const test::Screenshot& screen, const Rect& frame) {
        const auto isDark = [&screen](Point point) {
            return std::ranges::all_of(screen.at(point), [](long channel) { return channel < 200; });
        };
        const double x = frame.minX() + 260;
        for (double y = frame.minY() + 30; y < frame.maxY() - 10; y += 0.5) {
            bool isLine = true;
            for (double along = x - 12; isLine && along <= x + 12; along += 0.5) isLine = isDark({along, y});
            if (isLine && !isDark({x, y - 3}) && !isDark({x, y + 3})) return Point{x, y + 6};
        }
        return std::nullopt;
    }
    std::string storedSpacers() { return defaults({"read", kDomain, "MenuBarSpacers"}).out; }
    // The stored list is JSON data, which the defaults tool prints as hexadecimal digits: one "id" per spacer.
    long storedSpacerCount() {
        const std::string json = test::bytesOfDefaultsData(storedSpacers());
        long count = 0;
        for (std::size_t at = json.find("\"id\""); at != std::string::npos; at = json.find("\"id\"", at + 1)) ++count;
        return count;
    }
};

TEST_F(VellLayoutPaneOnSimulatorTest, AddSpacerPutsAFortyPointSpacerOfVellInTheMenuBarAndStoresIt) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); })) << simulator.run({"windows"}).out;
    ASSERT_THAT(spacerItems(), ::testing::IsEmpty());
    EXPECT_EQ(defaults({"read", kDomain, "MenuBarSpacers"}).status, 1) << "nothing stored yet";

    // The person clicks "Add Spacer", the first bordered button of the pane, below the bars, with screen recording
    // granted.
    const Rect frame = settingsWindow()->frame;
    std::optional<Point> addSpacer;
    ASSERT_TRUE(waitFor([&] { return (addSpacer = firstButton(look(), frame)).has_value(); }));
    ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(addSpacer->x)),
                             std::to_string(static_cast<int>(addSpacer->y))})
                  .status,
              0);
    ASSERT_TRUE(waitFor([&] { return !spacerItems().empty(); })) << simulator.run({"layout"}).out;
    ASSERT_EQ(spacerItems().size(), 1u) << simulator.run({"layout"}).out;
    EXPECT_EQ(spacerItems().front().width, 40);
    EXPECT_EQ(storedSpacerCount(), 1) << storedSpacers();
    EXPECT_EQ(vell.stop(), 0) << "Vell quits cleanly, its colour panel made for the spacers' rows";
}

// The pane with the always-hidden section switched on or off before Vell starts, as the parameter says.
class VellLayoutResetOnSimulatorTest : public VellLayoutPaneOnSimulatorTest, public ::testing::WithParamInterface<bool> {
protected:
    VellLayoutResetOnSimulatorTest()
        : VellLayoutPaneOnSimulatorTest([](const std::filesystem::path& configHome) {
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "EnableAlwaysHiddenSection", "-bool",
                                                 GetParam() ? "true" : "false"})
                            .status,
                        0);
          }) {}

    // The buttons of the lowest row of them in the pane, left to right, as a person finds them: up from the window's
    // bottom, the first line across the detail that crosses a button's fill (a light grey brighter than every
    // background of the window) for at least 40 points, below any text on the buttons. Answers a point inside each.
    static std::vector<Point> lowestButtons(const test::Screenshot& screen, const Rect& frame) {
        const auto isFill = [&](double x, double y) {
            const test::Screenshot::Colour colour = screen.at({x, y});
            return colour[0] > 240 && colour[0] < 252 && colour[0] == colour[1] && colour[1] == colour[2];
        };
        for (double y = frame.maxY() - 2; y > frame.minY() + 40; y -= 0.5) {
            std::vector<Point> found;
            for (double x = frame.minX() + 200; x < frame.maxX() - 20; x += 0.5) {
                double across = 0;
                while (isFill(x + across, y)) across += 0.5;
                if (across >= 40) found.push_back({x + across / 2, y - 4});
                x += across;
            }
            if (!found.empty()) return found;
        }
        return {};
    }
};

// "Reset Layout…", the last button of the pane, opens the choice of the section to move the items to: "Visible",
// "Hidden", "Always Hidden" only while that section is on, and "Cancel", which closes the choice again. So no reset
// into a section that is not there can be asked for.
TEST_P(VellLayoutResetOnSimulatorTest, TheResetOffersTheAlwaysHiddenSectionOnlyWhileItIsOn) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    // The person scrolls the pane to its end, again while its bars still fill and it grows, until its last button
    // stays where it is: with the pointer in the pane's left margin, away from the bars, which take a scroll
    // themselves.
    ASSERT_EQ(simulator.run({"move", std::to_string(static_cast<int>(frame.minX() + 190)),
                             std::to_string(static_cast<int>(frame.midY()))})
                  .status,
              0);
    std::vector<Point> buttons;
    ASSERT_TRUE(waitFor([&] {
        const std::vector<Point> before = buttons;
        EXPECT_EQ(simulator.run({"scroll", "0", "-100"}).status, 0);
        buttons = lowestButtons(look(), frame);
        return buttons.size() == 1 && buttons[0].x > frame.midX() && buttons == before;
    })) << buttons.size() << " buttons in the lowest row";

    ASSERT_TRUE(click(buttons[0]));
    // The choice opens below the button: the person scrolls down to it.
    const std::size_t offered = GetParam() ? 4 : 3;
    ASSERT_TRUE(waitFor([&] {
        EXPECT_EQ(simulator.run({"scroll", "0", "-100"}).status, 0);
        return (buttons = lowestButtons(look(), frame)).size() == offered;
    })) << buttons.size() << " buttons in the lowest row";

    ASSERT_TRUE(click(buttons.back()));
    EXPECT_TRUE(waitFor([&] { return lowestButtons(look(), frame).size() == 1; })) << "Cancel closes the choice";
}

INSTANTIATE_TEST_SUITE_P(AlwaysHiddenSection, VellLayoutResetOnSimulatorTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace vell
