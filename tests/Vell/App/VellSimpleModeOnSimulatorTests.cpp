#include "tests/Vell/App/Support/SettingsWindowListing.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace vell {
namespace {

using test::grantScreenCapture;
using test::runDefaults;
using test::VellOnSimulatorTest;

// Vell set up before with every permission and its sheets answered, in simple mode: the settings window is the
// Simple mode pane alone. The person looks at the wide display (scale 2) to find its controls.
class VellSimpleModeOnSimulatorTest : public VellOnSimulatorTest {
protected:
    VellSimpleModeOnSimulatorTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* key :
                   {"hasCompletedFirstLaunch", "hasSeenUpdateConsent", "hasSeenOnboarding", "SimpleMode"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, key, "-bool", "true"}).status, 0);
              }
              // The hidden divider stands left of Dropbox, so that the visible section holds the items right of it.
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "NSStatusItem Preferred Position Vell.ControlItem.Hidden",
                                                 "-float", "105"})
                            .status,
                        0);
              grantScreenCapture(configHome);
          }) {}

    std::optional<Rect> openSettings() {
        if (!waitUntilReadyAndHidden()) return std::nullopt;
        EXPECT_EQ(simulator.run({"open", kDomain}).status, 0);
        if (!waitFor([&] { return test::settingsWindowIsKey(simulator.run({"windows"}).out); })) return std::nullopt;
        return test::settingsWindowFrame(simulator.run({"windows"}).out);
    }
    ImageRef look() {
        return simulator.wholeDisplay();
    }
    bool click(Point point) {
        return simulator.run({"click", std::to_string(static_cast<int>(point.x)), std::to_string(static_cast<int>(point.y))})
                   .status == 0;
    }
    bool press(const char* keyCode) { return simulator.run({"key", keyCode}).status == 0; }
    // The other applications' items that can be moved, by title: all but the clock, the Control Center button and
    // its first slot.
    std::set<std::string> movableOthersOnScreen() {
        std::set<std::string> shown;
        for (const test::LayoutItem& item : layout()) {
            if (item.owner == "Vell" || item.title == "Clock" || item.title == "BentoBox-0" || item.title == "Item-0") {
                continue;
            }
            if (item.onScreen) shown.insert(item.title);
        }
        return shown;
    }

    static Pixel at(const CGImage& screen, double x, double y) {
        return screen.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }
    static long grey(const Pixel& pixel) { return std::lround(pixel.green); }
    static bool isGrey(const Pixel& pixel) {
        return std::lround(pixel.red) == std::lround(pixel.green) && std::lround(pixel.green) == std::lround(pixel.blue);
    }
    static bool isRed(const Pixel& pixel) { return pixel.red > pixel.green + 60 && pixel.red > pixel.blue + 60; }

    // A bordered button as a person sees one in the settings: the mid-grey top edge of a light box, 40 points wide
    // or more, in the right half of the window. The first from the top is "Reset Layout…", under the bars; answers
    // its top edge's left and right ends.
    static std::optional<std::pair<Point, Point>> firstButtonEdge(const CGImage& screen, const Rect& frame) {
        for (double y = frame.minY() + 30; y < frame.maxY() - 10; y += 0.5) {
            for (double x = frame.midX(); x < frame.maxX() - 10; x += 0.5) {
                const auto isEdge = [&](double along) {
                    const Pixel pixel = at(screen, along, y);
                    return isGrey(pixel) && grey(pixel) >= 150 && grey(pixel) <= 195 && grey(at(screen, along, y + 2)) >= 245;
                };
                if (!isEdge(x)) continue;
                double end = x;
                while (end < frame.maxX() && isEdge(end + 0.5)) end += 0.5;
                if (end - x >= 40) return std::pair{Point{x, y}, Point{end, y}};
                x = end;
            }
        }
        return std::nullopt;
    }
    // Where the section's rounded box ends below `from`, down the column at `x` in its inset beside the button:
    // the first point of the window's own background, which shows 10 points further right, past the box's edge.
    static double boxBottom(const CGImage& screen, double x, double from, const Rect& frame) {
        const long background = grey(at(screen, x + 10, from));
        double y = from;
        while (y < frame.maxY() && grey(at(screen, x, y)) != background) y += 0.5;
        return y;
    }
    // Whether any point between the two heights, across the window, is drawn in red.
    static bool hasRedBetween(const CGImage& screen, const Rect& frame, double top, double bottom) {
        for (double y = top; y < bottom; y += 0.5) {
            for (double x = frame.minX(); x < frame.maxX(); x += 0.5) {
                if (isRed(at(screen, x, y))) return true;
            }
        }
        return false;
    }

};

TEST_F(VellSimpleModeOnSimulatorTest, ResettingTheLayoutToHiddenTakesEveryMovableItemOfTheOtherApplicationsOffTheBar) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    ASSERT_FALSE(movableOthersOnScreen().empty()) << "items of the visible section show" << simulator.run({"layout"}).out;

    std::optional<std::pair<Point, Point>> edge;
    ASSERT_TRUE(waitFor([&] { return (edge = firstButtonEdge(*look(), frame)).has_value(); })) << "\"Reset Layout…\"";
    const auto [left, right] = *edge;
    const double inset = right.x + 4;
    const double idleBottom = boxBottom(*look(), inset, left.y, frame);
    // The person clicks "Reset Layout…", which takes the focus, and tabs past "Visible" to "Hidden" and presses it.
    ASSERT_TRUE(click({(left.x + right.x) / 2, left.y + 8}));
    double choosingBottom = 0;
    ASSERT_TRUE(waitFor([&] { return (choosingBottom = boxBottom(*look(), inset, left.y, frame)) > idleBottom; }))
        << "the choice opens";
    ASSERT_TRUE(press("48"));
    ASSERT_TRUE(press("48"));
    ASSERT_TRUE(press("49"));

    EXPECT_TRUE(waitFor([&] { return movableOthersOnScreen().empty(); }))
        << ::testing::PrintToString(movableOthersOnScreen()) << simulator.run({"layout"}).out;
    // The status line under the controls: the box stands one line taller than when idle, not as tall as with the
    // choice open (still drawn a moment after the choice, on a busy machine), and nothing in it is red.
    double statusBottom = 0;
    EXPECT_TRUE(waitFor([&] {
        const ImageRef screen = look();
        statusBottom = boxBottom(*screen, inset, left.y, frame);
        return statusBottom > idleBottom + 8 && statusBottom < choosingBottom &&
               !hasRedBetween(*screen, frame, left.y, statusBottom);
    })) << "idle box to " << idleBottom << ", choosing to " << choosingBottom << ", now to " << statusBottom;
}

// The row of "Show hidden items on": Click and Scroll on, filled in the accent colour, and Hover off between them,
// drawn without. The person clicks Hover, which is stored and fills as the two beside it do.
TEST_F(VellSimpleModeOnSimulatorTest, TheShowHiddenItemsOnButtonsReadOnAndOffApartAndHoverTurnsOnWhenClicked) {
    const std::optional<Rect> opened = openSettings();
    ASSERT_TRUE(opened) << simulator.run({"windows"}).out;
    const Rect frame = *opened;
    // The runs of the accent colour, 25 to 90 points long, along one line across the window, left to right.
    const auto filledButtonsAlong = [&](const CGImage& screen, double y) {
        std::vector<std::pair<double, double>> runs;
        for (double x = frame.minX(); x < frame.maxX(); x += 0.5) {
            const Pixel pixel = at(screen, x, y);
            if (!(pixel.blue > 200 && pixel.red < 120)) continue;
            double end = x;
            while (end < frame.maxX() && at(screen, end + 0.5, y).blue > 200 && at(screen, end + 0.5, y).red < 120) end += 0.5;
            if (end - x >= 25 && end - x <= 90) runs.emplace_back(x, end);
            x = end;
        }
        return runs;
    };
    // The line through the row: the first from the top with two filled buttons, Click and Scroll.
    std::optional<double> line;
    std::vector<std::pair<double, double>> filled;
    ASSERT_TRUE(waitFor([&] {
        const ImageRef screen = look();
        for (double y = frame.minY() + 30; y < frame.maxY(); y += 1) {
            if ((filled = filledButtonsAlong(*screen, y)).size() == 2) {
                line = y + 4;
                return true;
            }
        }
        return false;
    })) << "Click and Scroll filled";
    ASSERT_EQ(defaults({"read", kDomain, "ShowOnHover"}).status, 1) << "never stored yet";

    ASSERT_TRUE(click({(filled[0].second + filled[1].first) / 2, *line}));
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "ShowOnHover"}).out == "1\n"; }));
    EXPECT_TRUE(waitFor([&] { return filledButtonsAlong(*look(), *line).size() == 3; })) << "Hover filled too";
}

}  // namespace
}  // namespace vell
