#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "tests/Vell/App/Support/DefaultsData.h"
#include "tests/Vell/App/Support/VellSettingsOnSimulatorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace vell {
namespace {

using test::Screenshot;
using test::VellSettingsOnSimulatorTest;

constexpr char kPaneAppearanceKey[] = "MenuBarAppearanceConfigurationV2";

// A full shape over the menu bar, tinted opaque red while the appearance is static, and opaque blue in light and
// dark once dynamic.
PlistData redUntilDynamicThenBlue() {
    MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    configuration.shapeKind = MenuBarShapeKind::full;
    const auto tinted = [](MenuBarAppearancePartialConfiguration& partial, CGColor colour) {
        partial.tintKind = MenuBarTintKind::solid;
        partial.tintColor = colour;
        partial.tintOpacity = 1;
    };
    tinted(configuration.staticConfiguration, CGColor{ColorSpace::sRGB, {1, 0, 0, 1}});
    tinted(configuration.lightModeConfiguration, CGColor{ColorSpace::sRGB, {0, 0, 1, 1}});
    tinted(configuration.darkModeConfiguration, CGColor{ColorSpace::sRGB, {0, 0, 1, 1}});
    return encodeMenuBarAppearanceConfigurationData(configuration);
}

// Vell launched before with that appearance stored and its sheets answered, its settings last left on the
// Appearance pane; the person finds the editor's controls where they see them on the wide display.
class VellAppearancePaneOnSimulatorTest : public VellSettingsOnSimulatorTest {
protected:
    static constexpr Point kMenuBarMiddle{1280, 12};
    static constexpr Screenshot::Colour kRed{255, 0, 0};
    static constexpr Screenshot::Colour kBlue{0, 0, 255};

    VellAppearancePaneOnSimulatorTest()
        : VellSettingsOnSimulatorTest([](const std::filesystem::path& configHome) {
              for (const char* seen : {"hasSeenUpdateConsent", "hasSeenOnboarding"}) {
                  ASSERT_EQ(test::runDefaults(configHome, {"write", kDomain, seen, "-bool", "true"}).status, 0);
              }
              ASSERT_EQ(test::runDefaults(configHome, {"write", kDomain, "LastSettingsPane", "Menu Bar Appearance"})
                            .status,
                        0);
              const PlistData appearance = redUntilDynamicThenBlue();
              const std::string hex = test::defaultsData(
                  std::string_view(reinterpret_cast<const char*>(appearance.data()), appearance.size()));
              ASSERT_EQ(test::runDefaults(configHome, {"write", kDomain, kPaneAppearanceKey, "-data", hex}).status, 0);
          }) {}

    MenuBarAppearanceConfigurationV2 storedAppearance() {
        return decodeMenuBarAppearanceConfigurationData(
            test::bytesOfShownData(defaults({"read", kDomain, kPaneAppearanceKey}).out));
    }
    bool menuBarComesToShow(const Screenshot::Colour& colour) {
        return waitFor([&] { return look().at(kMenuBarMiddle) == colour; });
    }
};

// The editor's first switch, "Use dynamic appearance", clicked on the pane: the stored appearance turns dynamic and
// the menu bar takes the light appearance's tint.
TEST_F(VellAppearancePaneOnSimulatorTest, ASwitchOfTheEditorClickedOnThePaneStoresTheAppearanceAndRestylesTheBar) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_TRUE(menuBarComesToShow(kRed));
    ASSERT_FALSE(storedAppearance().isDynamic);

    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    std::optional<test::ListedWindow> settings;
    ASSERT_TRUE(waitFor([&] { return (settings = settingsWindow()).has_value(); })) << simulator.run({"windows"}).out;
    std::optional<Point> dynamicSwitch;
    ASSERT_TRUE(waitFor([&] { return (dynamicSwitch = test::findSwitch(look(), settings->frame)).has_value(); }));
    ASSERT_EQ(simulator
                  .run({"click", std::to_string(static_cast<int>(dynamicSwitch->x)),
                        std::to_string(static_cast<int>(dynamicSwitch->y))})
                  .status,
              0);

    EXPECT_TRUE(waitFor([&] { return storedAppearance().isDynamic; })) << defaults({"read", kDomain, kPaneAppearanceKey}).out;
    EXPECT_TRUE(menuBarComesToShow(kBlue));
    EXPECT_EQ(vell.stop(), 0) << "Vell quits cleanly with the pane open";
}

// The tint's "Opacity", a bar across its row filled all the way for the opaque red: the person drags it back to
// two fifths, which stores the tint at that opacity.
TEST_F(VellAppearancePaneOnSimulatorTest, TheTintsOpacitySpansItsRowAndADragAlongItStoresTheOpacity) {
    ASSERT_TRUE(waitUntilReadyAndHidden()) << simulator.run({"layout"}).out;
    ASSERT_EQ(simulator.run({"open", kDomain}).status, 0);
    std::optional<test::ListedWindow> settings;
    ASSERT_TRUE(waitFor([&] { return (settings = settingsWindow()).has_value(); })) << simulator.run({"windows"}).out;
    const Rect frame = settings->frame;
    std::vector<Rect> bars;
    ASSERT_TRUE(lookScrollingUntil(frame, [&](const Screenshot& screen) {
        return !(bars = test::findSliderBars(screen, frame, frame.minX() + 190)).empty();
    }));
    const Rect& opacity = bars.front();
    EXPECT_GT(opacity.width(), frame.width() / 2) << "across its row";

    ASSERT_TRUE(dragAlong(opacity, 0.9, 0.4));
    EXPECT_TRUE(waitFor([&] { return std::abs(storedAppearance().staticConfiguration.tintOpacity - 0.4) < 0.06; }))
        << storedAppearance().staticConfiguration.tintOpacity;
}

}  // namespace
}  // namespace vell
