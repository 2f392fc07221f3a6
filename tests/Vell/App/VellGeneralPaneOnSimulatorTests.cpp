#include "Platform/Graphics/Png.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/App/Support/SettingsWindowListing.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::grantScreenCapture;
using test::runDefaults;
using test::VellOnSimulatorTest;

// Vell launched before with its sheets answered, its settings window opening on the General pane; a person finds
// the pane's switches as they look, down the column of their white boxes.
class VellGeneralPaneOnSimulatorTest : public VellOnSimulatorTest {
protected:
    VellGeneralPaneOnSimulatorTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasCompletedFirstLaunch", "hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "General"}).status, 0);
              grantScreenCapture(configHome);
          }) {}

    // The settings window's frame, once it shows what Vell draws.
    std::optional<Rect> settingsFrame() { return test::settingsWindowFrame(simulator.run({"windows"}).out); }
    ImageRef look() {
        const auto file = pictures.path() / ("screen-" + std::to_string(++looks) + ".png");
        EXPECT_EQ(simulator.run({"snapshot", "--whole", file.string()}).status, 0);
        return readPng(file);
    }
    // The middles of the switches' boxes in the detail, top to bottom: white squares in the one column, left of
    // the form's middle, that holds the most of them. The display's scale is 2.
    static std::vector<Point> switches(const CGImage& screen, const Rect& frame) {
        const auto white = [&](double x, double y) {
            const Pixel pixel = screen.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
            return std::lround(pixel.red) == 255 && std::lround(pixel.green) == 255 && std::lround(pixel.blue) == 255;
        };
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

    const test::TemporaryFolder pictures{"general-pane"};
    int looks = 0;
};

TEST_F(VellGeneralPaneOnSimulatorTest, TurningShowOnHoverOnStoresItAtOnceAndBringsInTheHoverDelayRow) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    std::optional<Rect> frame;
    ASSERT_TRUE(waitFor([&] { return (frame = settingsFrame()).has_value(); })) << simulator.run({"windows"}).out;
    std::vector<Point> boxes;
    // Launch at Login, Simple Mode, the descriptions, the Dock icon, the icon, click, hover, scroll.
    constexpr std::size_t kShowOnHover = 6;
    ASSERT_TRUE(waitFor([&] { return (boxes = switches(*look(), *frame)).size() > kShowOnHover; }))
        << boxes.size() << " switches seen";
    const std::vector<Point> before = boxes;
    ASSERT_EQ(defaults({"read", kDomain, "ShowOnHover"}).status, 1) << "never stored yet";

    const Point hover = before[kShowOnHover];
    ASSERT_EQ(simulator.run({"click", std::to_string(static_cast<int>(hover.x)), std::to_string(static_cast<int>(hover.y))})
                  .status,
              0);
    EXPECT_TRUE(waitFor([&] { return defaults({"read", kDomain, "ShowOnHover"}).out == "1\n"; }));
    EXPECT_TRUE(waitFor([&] {
        const std::vector<Point> after = switches(*look(), *frame);
        // The delay's slider and description push the switch of "Show on scroll" down.
        return after.size() > kShowOnHover + 1 && after[kShowOnHover + 1].y > before[kShowOnHover + 1].y + 20;
    })) << "the hover delay row comes in below the switch";
}

}  // namespace
}  // namespace vell
