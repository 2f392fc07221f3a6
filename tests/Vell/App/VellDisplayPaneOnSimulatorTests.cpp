#include "Platform/Coding/Json.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::runDefaults;
using test::Screenshot;
using test::VellSettingsOnSimulatorTest;

// Vell launched before with its sheets answered, spacing changes only written, its settings window opening on the
// Displays pane; a person finds the spacing sliders by their blue fill and the "Apply" button left of the
// display's slider.
class VellDisplayPaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    VellDisplayPaneOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Displays"}).status, 0);
              ASSERT_EQ(runDefaults(configHome, {"write", kDomain, "SpacingApplyMode", "writeOnly"}).status, 0);
          }) {}

    static bool isBlue(const Screenshot::Colour& colour) { return colour[2] > 200 && colour[0] < 120 && colour[1] < 190; }

    // A slider's bar as a person sees it: a horizontal run of the accent fill at least 30 points long, the fill
    // reaching from the bar's leading end to its value. One per slider, top to bottom: where its fill starts and
    // ends, along its middle.
    struct Fill {
        double left;
        double right;
        double y;
    };
    static std::vector<Fill> sliderFills(const Screenshot& screen, const Rect& frame) {
        std::vector<Fill> fills;
        for (double y = frame.minY() + 40; y < frame.maxY(); y += 1) {
            for (double x = frame.minX() + 190; x < frame.maxX(); x += 0.5) {
                if (!isBlue(screen.at({x, y}))) continue;
                double end = x;
                while (end < frame.maxX() && isBlue(screen.at({end, y}))) end += 0.5;
                if (end - x >= 30 && (fills.empty() || y - fills.back().y > 20)) fills.push_back({x, end, y + 11});
                break;
            }
        }
        return fills;
    }

    // Left of the display's slider stand the bar's own rounded edge, the reset button's small disc, then "Apply":
    // walking left along the slider's middle from the bar's leading end, the first stretch of something drawn
    // that is as wide as a button with a word in it. A point a little inside its right end.
    static std::optional<Point> applyButton(const Screenshot& screen, const Fill& slider) {
        const Screenshot::Colour background = screen.at({slider.left - 3, slider.y - 14});
        const auto drawn = [&](double x) {
            const Screenshot::Colour colour = screen.at({x, slider.y});
            return std::abs(colour[0] - background[0]) + std::abs(colour[1] - background[1]) +
                       std::abs(colour[2] - background[2]) > 30;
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
        return nlohmann::json::parse(
            test::bytesOfDefaultsData(defaults({"read", kDomain, "DisplayZelBarConfigurations"}).out), nullptr, false);
    }
};

TEST_F(VellDisplayPaneOnSimulatorTest, MovingTheActiveDisplaysSliderAndPressingApplyStoresItsOffset) {
    const std::optional<Rect> frame = openSettings();
    ASSERT_TRUE(frame) << simulator.run({"windows"}).out;
    std::vector<Fill> fills;
    // The template's slider, then the display's, both at "default", their fill half the bar: the person scrolls
    // the pane down until the display's shows whole.
    ASSERT_TRUE(lookScrollingUntil(*frame, [&](const Screenshot& seen) {
        fills = sliderFills(seen, *frame);
        return fills.size() >= 2 && fills[1].y + ZelSlider::kHeight < frame->maxY();
    }))
        << fills.size() << " sliders seen";
    const Fill display = fills[1];
    const double width = 2 * (display.right - display.left);
    // -16 at the leading end, 16 at the trailing one: 4 lies at 20/32 of the bar.
    ASSERT_TRUE(click({display.left + width * 20 / 32, display.y}));

    std::optional<Point> apply;
    ASSERT_TRUE(waitFor([&] { return (apply = applyButton(look(), display)).has_value(); }))
        << "the Apply button left of the slider";
    ASSERT_TRUE(click(*apply));

    // The MacBook's display, the only one, hosts the menu bar.
    EXPECT_TRUE(waitFor([&] {
        const nlohmann::json stored = storedConfigurations();
        return stored.is_object() && stored.size() == 1 && stored.begin()->value("itemSpacingOffset", 0.0) == 4.0;
    })) << storedConfigurations().dump();
}

}  // namespace
}  // namespace vell
