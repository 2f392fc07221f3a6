#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::runDefaults;
using test::Screenshot;
using test::VellSettingsOnSimulatorTest;

// Vell launched before with its sheets answered, its settings window opening on the General pane; a person finds
// the pane's switches as they look, down the column of their white boxes.
class VellGeneralPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellGeneralPaneOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "General"}).status, 0);
          }) {}

    // The middles of the switches' boxes in the detail, top to bottom: white squares in the one column, left of
    // the form's middle, that holds the most of them.
    static std::vector<Point> switches(const Screenshot& screen, const Rect& frame) {
        const auto white = [&](double x, double y) { return screen.at({x, y}) == Screenshot::Colour{255, 255, 255}; };
        std::vector<Point> best;
        for (double x = frame.minX() + 190; x < frame.midX(); x += 1) {
            std::vector<Point> found;
            for (double y = frame.minY() + 40; y < frame.maxY();) {
                if (!white(x, y)) {
                    y += 0.5;
                    continue;
                }
                const double top = y;
                while (y < frame.maxY() && white(x, y)) y += 0.5;
                if (y - top >= 5 && y - top <= 16 && !white(x - 9, top + 1) && !white(x + 9, top + 1)) {
                    found.push_back({x, (top + y) / 2});
                }
            }
            if (found.size() > best.size()) best = std::move(found);
        }
        return best;
    }
    // The first button from the top of the detail, right of the pane list and below the toolbar, as a person finds
    // it: a stretch of a button's fill, a light grey brighter than every background of the window and darker than a
    // switch's box, at least 40 points wide. Answers a point inside it.
    static std::optional<Point> firstButton(const Screenshot& screen, const Rect& frame) {
        const auto isFill = [&](double x, double y) {
            const Screenshot::Colour colour = screen.at({x, y});
            return colour[0] > 240 && colour[0] < 250 && colour[0] == colour[1] && colour[1] == colour[2];
        };
        for (double y = frame.minY() + 40; y < frame.maxY(); y += 0.5) {
            for (double x = frame.minX() + 200; x < frame.maxX() - 20; x += 0.5) {
                double across = 0;
                while (across < 40 && isFill(x + across, y)) across += 0.5;
                if (across >= 40) return Point{x + 20, y + 3};
                x += across;
            }
        }
        return std::nullopt;
    }
};

TEST_F(VellGeneralPaneOnSimulatorTest, TurningShowOnHoverOnStoresItAtOnceAndBringsInTheHoverDelayRow) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    std::vector<Point> boxes;
    // Launch at Login, Simple Mode, the descriptions, the Dock icon, the icon, click, hover, scroll.
    constexpr std::size_t kShowOnHover = 6;
    ASSERT_TRUE(waitFor([&] { return (boxes = switches(look(), *frame)).size() > kShowOnHover; }))
        << boxes.size() << " switches seen";
    const std::vector<Point> before = boxes;
    ASSERT_EQ(defaults({"read", kDomain, "ShowOnHover"}).status, 1) << "never stored yet";

    ASSERT_TRUE(click(before[kShowOnHover]));
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "ShowOnHover"}).out == "1\n"; }));
    EXPECT_TRUE(waitFor([&] {
        const std::vector<Point> after = switches(look(), *frame);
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
    ASSERT_TRUE(waitFor([&] { return (button = firstButton(look(), *frame)).has_value(); }));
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

}  // namespace
}  // namespace vell
