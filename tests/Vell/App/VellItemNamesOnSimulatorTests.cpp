#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vell {
namespace {

using test::ListedWindow;
using test::runDefaults;
using test::Screenshot;
using test::VellOnSimulatorTest;

constexpr char kNamesDomain[] = "com.dravik.Vell";

// The first launch on the MacBook as a person makes it: they trust Vell for accessibility and let it capture the
// screen, but not its item service, which is listed apart, so that no item's owner is known yet. The person's hotkey
// for the search panel, Control-Option-S, is stored before Vell starts.
class VellNamingItemsOnFirstLaunchTest : public VellOnSimulatorTest {
protected:
    static constexpr int kSearchPanelLevel = 3;
    // Inside a row, right of its icon, through the name and short of the picture at its end.
    static constexpr double kNameLeft = 45;
    static constexpr double kNameRight = 400;

    VellNamingItemsOnFirstLaunchTest()
        : VellOnSimulatorTest(
              [](const std::filesystem::path& configHome) {
                  for (const char* seen : {"hasCompletedFirstLaunch", "hasSeenOnboarding"}) {
                      ASSERT_EQ(runDefaults(configHome, {"write", kNamesDomain, seen, "-bool", "true"}).status, 0);
                  }
                  ASSERT_EQ(runDefaults(configHome, {"write", kNamesDomain, "Hotkeys", "-dict", "SearchMenuBarItems",
                                                     "-data", "5b312c335d"})
                                .status,
                            0);
                  test::grantScreenCapture(configHome);
                  ASSERT_EQ(test::runTool("vell-sim", {"grant", "accessibility", kNamesDomain},
                                          {{"VELL_SIM_SOCKET", (configHome.parent_path() / "vell-sim.sock").string()}})
                                .status,
                            0);
              },
              "macbook-pro-14.json") {}

    std::optional<ListedWindow> searchPanel() {
        for (const ListedWindow& window : test::parseWindows(simulator.run({"windows"}).out)) {
            if (window.bundleIdentifier == kNamesDomain && window.level == kSearchPanelLevel && window.hasImage) {
                return window;
            }
        }
        return std::nullopt;
    }
    Screenshot look() {
        return Screenshot(simulator.wholeDisplay());
    }
    // The top and bottom of the selected row down a line between the names and the pictures: a band of a row's
    // height on the accent colour, a bright blue.
    static std::optional<std::pair<double, double>> selectedRow(const Screenshot& screen, const Rect& panel) {
        const auto isAccent = [&](double y) {
            const Screenshot::Colour colour = screen.at({panel.minX() + kNameRight + 50, y});
            return colour[2] > 200 && colour[0] < colour[2] - 80;
        };
        for (double y = panel.minY() + 40; y < panel.maxY() - 40; y += 0.5) {
            if (!isAccent(y)) continue;
            const double top = y;
            while (isAccent(y)) y += 0.5;
            if (y - top >= 20 && y - top <= 60) return std::pair{top, y};
        }
        return std::nullopt;
    }
    // What a person reads of the selected row: its name's pixels, top to bottom.
    static std::vector<Screenshot::Colour> selectedName(const Screenshot& screen, const Rect& panel,
                                                        std::pair<double, double> row) {
        std::vector<Screenshot::Colour> name;
        for (double y = row.first; y < row.second; y += 0.5) {
            for (double x = panel.minX() + kNameLeft; x < panel.minX() + kNameRight; x += 0.5) {
                name.push_back(screen.at({x, y}));
            }
        }
        return name;
    }

};

// The three items of iStat Menus, one application, were all "Menu Bar Item" until the item service was trusted,
// and would read alike after it: each row of the search says which item it is.
TEST_F(VellNamingItemsOnFirstLaunchTest, EachSearchRowReadsApartBeforeTheItemServiceIsTrusted) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"key", "1", "--modifiers", "ctrl,opt"}).status, 0);
    std::optional<ListedWindow> panel;
    ASSERT_TRUE(waitFor([&] { return (panel = searchPanel()).has_value(); })) << simulator.run({"windows"}).out;
    ASSERT_EQ(simulator.run({"type", "iStat"}).status, 0);

    // The person reads the results once the panel holds still: until the last letter has reached the field, a look
    // shows the results of part of the query, whose selection the next letter puts back on the first row.
    std::optional<std::pair<double, double>> first;
    std::optional<Screenshot> seen;
    ASSERT_TRUE(waitFor([&] {
        const std::optional<Screenshot> previous = std::exchange(seen, look());
        return previous && !seen->differsWithin(*previous, panel->frame) &&
               (first = selectedRow(*seen, panel->frame)).has_value();
    })) << "a row matches the application's name";
    const std::vector<Screenshot::Colour> firstName = selectedName(look(), panel->frame, *first);
    ASSERT_EQ(simulator.run({"key", "125"}).status, 0);
    std::optional<std::pair<double, double>> second;
    ASSERT_TRUE(waitFor([&] {
        second = selectedRow(look(), panel->frame);
        return second && second->first > first->first;
    })) << "the selection moves down to the next row";
    EXPECT_NE(selectedName(look(), panel->frame, *second), firstName) << "two of its items read alike";
}

}  // namespace
}  // namespace vell
