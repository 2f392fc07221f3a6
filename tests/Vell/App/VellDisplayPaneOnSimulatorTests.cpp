#include "Platform/Graphics/Png.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/App/Support/SettingsWindowListing.h"
#include "tests/Vell/App/Support/VellOnSimulatorFixture.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::grantScreenCapture;
using test::runDefaults;
using test::VellOnSimulatorTest;

// Vell launched before with its sheets answered, spacing changes only written, its settings window opening on the
// Displays pane; a person finds the spacing sliders by their blue fill and the "Apply" button left of the
// display's slider. The display's scale is 2.
class VellDisplayPaneOnSimulatorTest : public VellOnSimulatorTest {
protected:
    VellDisplayPaneOnSimulatorTest()
        : VellOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasCompletedFirstLaunch", "hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Displays"}).status, 0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "SpacingApplyMode", "writeOnly"}).status, 0);
              grantScreenCapture(configHome);
          }) {}

    std::optional<Rect> settingsFrame() { return test::settingsWindowFrame(simulator.run({"windows"}).out); }
    ImageRef look() {
        const auto file = pictures.path() / ("screen-" + std::to_string(++looks) + ".png");
        EXPECT_EQ(simulator.run({"snapshot", "--whole", file.string()}).status, 0);
        return readPng(file);
    }
    bool click(Point point) {
        return simulator.run({"click", std::to_string(static_cast<int>(point.x)), std::to_string(static_cast<int>(point.y))})
                   .status == 0;
    }
    static Pixel at(const CGImage& screen, double x, double y) {
        return screen.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }
    static bool isBlue(const Pixel& pixel) { return pixel.blue > 200 && pixel.red < 120 && pixel.green < 190; }

    // A slider's bar as a person sees it: a horizontal run of the accent fill at least 30 points long, the fill
    // reaching from the bar's leading end to its value. One per slider, top to bottom: where its fill starts and
    // ends, along its middle.
    struct Fill {
        double left;
        double right;
        double y;
    };
    static std::vector<Fill> sliderFills(const CGImage& screen, const Rect& frame) {
        std::vector<Fill> fills;
        for (double y = frame.minY() + 40; y < frame.maxY(); y += 1) {
            for (double x = frame.minX() + 190; x < frame.maxX(); x += 0.5) {
                if (!isBlue(at(screen, x, y))) continue;
                double end = x;
                while (end < frame.maxX() && isBlue(at(screen, end, y))) end += 0.5;
                if (end - x >= 30 && (fills.empty() || y - fills.back().y > 20)) fills.push_back({x, end, y + 11});
                break;
            }
        }
        return fills;
    }

    // Left of the display's slider stand the bar's own rounded edge, the reset button's small disc, then "Apply":
    // walking left along the slider's middle from the bar's leading end, the first stretch of something drawn
    // that is as wide as a button with a word in it. A point a little inside its right end.
    static std::optional<Point> applyButton(const CGImage& screen, const Fill& slider) {
        const Pixel background = at(screen, slider.left - 3, slider.y - 14);
        const auto drawn = [&](double x) {
            const Pixel pixel = at(screen, x, slider.y);
            return std::abs(pixel.red - background.red) + std::abs(pixel.green - background.green) +
                       std::abs(pixel.blue - background.blue) > 30;
        };
        const double farthest = slider.left - 200;
        for (double x = slider.left - 2; x > farthest;) {
            if (!drawn(x)) {
                x -= 0.5;
                continue;
            }
            const double right = x;
            // A gap of up to 2 points is part of the same thing: a label's letters, a border's inside.
            double gap = 0;
            while (x > farthest && gap < 2) {
                gap = drawn(x) ? 0 : gap + 0.5;
                x -= 0.5;
            }
            if (right - (x + gap) >= 25) return Point{right - 8, slider.y};
        }
        return std::nullopt;
    }
    // The stored per-display configurations, from the hexadecimal bytes `defaults read` prints.
    nlohmann::json storedConfigurations() {
        const std::string printed = defaults({"read", kDomain, "DisplayZelBarConfigurations"}).out;
        std::string hex;
        for (const char digit : printed) {
            if (std::isxdigit(static_cast<unsigned char>(digit))) hex += digit;
        }
        std::string bytes;
        for (std::size_t index = 0; index + 1 < hex.size(); index += 2) {
            bytes += static_cast<char>(std::stoi(hex.substr(index, 2), nullptr, 16));
        }
        return nlohmann::json::parse(bytes, nullptr, false);
    }

    const test::TemporaryFolder pictures{"display-pane"};
    int looks = 0;
};

TEST_F(VellDisplayPaneOnSimulatorTest, MovingTheActiveDisplaysSliderAndPressingApplyStoresItsOffset) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    std::optional<Rect> frame;
    ASSERT_TRUE(waitFor([&] { return (frame = settingsFrame()).has_value(); })) << simulator.run({"windows"}).out;
    std::vector<Fill> fills;
    // The template's slider, then the display's, both at "default", their fill half the bar.
    ASSERT_TRUE(waitFor([&] { return (fills = sliderFills(*look(), *frame)).size() >= 2; }))
        << fills.size() << " sliders seen in " << pictures.path();
    const Fill display = fills[1];
    const double width = 2 * (display.right - display.left);
    // -16 at the leading end, 16 at the trailing one: 4 lies at 20/32 of the bar.
    ASSERT_TRUE(click({display.left + width * 20 / 32, display.y}));

    std::optional<Point> apply;
    ASSERT_TRUE(waitFor([&] { return (apply = applyButton(*look(), display)).has_value(); }))
        << "the Apply button left of the slider, in " << pictures.path();
    ASSERT_TRUE(click(*apply));

    // The MacBook's display, the only one, hosts the menu bar.
    EXPECT_TRUE(waitFor([&] {
        const nlohmann::json stored = storedConfigurations();
        return stored.is_object() && stored.size() == 1 && stored.begin()->value("itemSpacingOffset", 0.0) == 4.0;
    })) << storedConfigurations().dump();
}

}  // namespace
}  // namespace vell
