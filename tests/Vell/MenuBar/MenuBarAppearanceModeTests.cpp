/*
 * Checks which part of a configuration applies at a given moment. A dynamic configuration picks
 * its light or dark mode from the host's appearance at each read, and one that is not dynamic uses
 * its static mode. From the mode in force the tests follow two results: the look of the bar, which
 * an override of its own can replace, and whether panels must be drawn over the menu bar.
 * Configurations are plain values changed in place, so a test sets the simulated appearance,
 * settles, and reads again.
 */
#include "Platform/Host/Host.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/MenuBar/Appearance/ResolvedVellBarAppearance.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vell::test {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;

// Two colours that differ in both space and components, so a tint colour and a border colour
// swapped by mistake would not compare equal.
const CGColor kModeRed{ColorSpace::sRGB, {1, 0, 0, 1}};
const CGColor kModeGreen{ColorSpace::displayP3, {0, 1, 0, 1}};

// A configuration whose three modes tell themselves apart by their tint.
Configuration modesByTint(bool isDynamic) {
    // Light gets solid, dark gets gradient and static gets glass, so the tint kind read back names
    // the mode that was picked.
    Configuration configuration = Configuration::defaultConfiguration();
    configuration.lightModeConfiguration.tintKind = MenuBarTintKind::solid;
    configuration.darkModeConfiguration.tintKind = MenuBarTintKind::gradient;
    configuration.staticConfiguration.tintKind = MenuBarTintKind::glass;
    configuration.isDynamic = isDynamic;
    return configuration;
}

// The simulated Mac's appearance is the application's effective one; each test sets it as the person would.
class MenuBarAppearanceModeTest : public sim::test::SimulatedMacTest {
protected:
    Host& host = platform.host();

    // Settles after the change so that the next read through the host sees the new appearance. The
    // appearance then stays until the next call.
    void switchTo(const char* appearance) {
        world.setAppearance(appearance);
        settle();
    }
};

TEST_F(MenuBarAppearanceModeTest, TheModeInForceFollowsTheAppearanceOnlyWhenDynamic) {
    const struct {
        bool isDynamic;
        const char* appearance;
        MenuBarTintKind tint;
    } cases[] = {
        {false, "light", MenuBarTintKind::glass},
        {false, "dark", MenuBarTintKind::glass},
        {true, "light", MenuBarTintKind::solid},
        {true, "dark", MenuBarTintKind::gradient},
    };
    // The appearance is set again for each row, since it carries over from the row before.
    for (const auto& [isDynamic, appearance, tint] : cases) {
        switchTo(appearance);
        // The temporary configuration lives until the end of the full expression, so the tint kind
        // is read while the mode it belongs to still exists.
        EXPECT_EQ(modesByTint(isDynamic).currentPartialConfiguration(host).tintKind, tint)
            << isDynamic << " " << appearance;
    }
}

TEST_F(MenuBarAppearanceModeTest, EachReadTakesTheAppearanceOfThatMoment) {
    const Configuration configuration = modesByTint(true);
    // Comparing addresses shows that the result refers into the configuration and is not a copy,
    // so it must not outlive the configuration. The first read also relies on the simulated Mac
    // starting in light.
    EXPECT_EQ(&configuration.currentPartialConfiguration(host), &configuration.lightModeConfiguration);
    switchTo("dark");
    EXPECT_EQ(&configuration.currentPartialConfiguration(host), &configuration.darkModeConfiguration);
    EXPECT_EQ(configuration.resolvedVellBarAppearance(host).tintKind, MenuBarTintKind::gradient);
    switchTo("light");
    // The same constant object gives another answer after each switch, so no appearance is
    // remembered between reads.
    EXPECT_EQ(configuration.resolvedVellBarAppearance(host).tintKind, MenuBarTintKind::solid);
}

TEST_F(MenuBarAppearanceModeTest, TheBarTakesTheModeInForceOrItsOwnOverrideWhole) {
    Configuration configuration = modesByTint(true);
    configuration.shapeKind = MenuBarShapeKind::notch;
    configuration.darkModeConfiguration.tintColor = kModeRed;
    // Set away from the 0.2 expected below, so that a result copied from the mode would be
    // noticed.
    configuration.darkModeConfiguration.tintOpacity = 0.8;
    // This border belongs to the menu bar and must not turn on the bar's own. Its colour and width
    // still come through to the resolved look, as green and 3.
    configuration.darkModeConfiguration.borderOnMenuBar = true;
    configuration.darkModeConfiguration.borderColor = kModeGreen;
    configuration.darkModeConfiguration.borderWidth = 3;
    switchTo("dark");
    const auto& dark = configuration.darkModeConfiguration;
    EXPECT_EQ(configuration.resolvedVellBarAppearance(host),
              (ResolvedVellBarAppearance{true, MenuBarTintKind::gradient, kModeRed, dark.tintGradient, 0.2, false,
                                         kModeGreen, 3}))
        << "rounded by the notch shape's caps, the tint at 0.2 whatever the mode's, no border on the bar";

    configuration.vellBarAppearance = VellBarAppearance::defaultAppearance();
    // From here the mode no longer contributes. Although the notch shape and the dark tint are
    // still set, the result is not rounded, and the opacity of 0.6 passes through unchanged
    // instead of becoming 0.2.
    configuration.vellBarAppearance.overridesMenuBar = true;
    configuration.vellBarAppearance.tintOpacity = 0.6;
    configuration.vellBarAppearance.hasBorder = true;
    const VellBarAppearance& bar = configuration.vellBarAppearance;
    EXPECT_EQ(configuration.resolvedVellBarAppearance(host),
              (ResolvedVellBarAppearance{false, bar.tintKind, bar.tintColor, bar.tintGradient, 0.6, true,
                                         bar.borderColor, bar.borderWidth}));
}

// Turning a resolved look into an override also sets overridesMenuBar. The glass and adaptive
// kinds become noTint, yet the tint's colour, gradient and opacity are kept beside it.
TEST(VellBarAppearanceFromResolvedTest, AnOverrideKeepsOnlyASolidOrGradientTintAndEverythingElse) {
    const struct {
        MenuBarTintKind resolved;
        MenuBarTintKind kept;
    } cases[] = {
        {MenuBarTintKind::solid, MenuBarTintKind::solid},
        {MenuBarTintKind::gradient, MenuBarTintKind::gradient},
        {MenuBarTintKind::glass, MenuBarTintKind::noTint},
        {MenuBarTintKind::adaptive, MenuBarTintKind::noTint},
        {MenuBarTintKind::adaptiveGradient, MenuBarTintKind::noTint},
        {MenuBarTintKind::noTint, MenuBarTintKind::noTint},
    };
    const ZelGradient gradient{{{kModeRed, 0.25}, {kModeGreen, 0.75}}};
    for (const auto& [resolved, kept] : cases) {
        // The values are in the order rounded, tint kind, tint colour, gradient, opacity, border,
        // border colour, border width. Both flags are true and the numbers differ, so a dropped or
        // misplaced member breaks the comparison.
        const ResolvedVellBarAppearance look{true, resolved, kModeRed, gradient, 0.45, true, kModeGreen, 2.5};
        EXPECT_EQ(VellBarAppearance::fromResolved(look),
                  (VellBarAppearance{.overridesMenuBar = true, .hasRoundedShape = true, .tintKind = kept,
                                     .tintColor = kModeRed, .tintGradient = gradient, .tintOpacity = 0.45,
                                     .hasBorder = true, .borderColor = kModeGreen, .borderWidth = 2.5}))
            << static_cast<int>(resolved);
    }
}

struct OverlayCase {
    std::string name;
    // Edits the configuration it is given in place, and may replace it entirely, as the first row
    // does.
    std::function<void(Configuration&)> change;
    bool needsPanels;
};

// A configuration that draws nothing over the menu bar in any mode.
Configuration drawingNothingInAnyMode() {
    Configuration configuration = Configuration::defaultConfiguration();
    for (auto* mode : {&configuration.lightModeConfiguration, &configuration.darkModeConfiguration,
                       &configuration.staticConfiguration}) {
        // The default's tint would by itself call for panels, so it is removed from all three
        // modes. The row that changes nothing confirms that no other default draws.
        mode->tintKind = MenuBarTintKind::noTint;
    }
    return configuration;
}

TEST_F(MenuBarAppearanceModeTest, PanelsAreNeededWhileTheModeInForceDrawsOverTheMenuBar) {
    // The appearance is still light while these rows run. Rows that edit staticConfiguration rely
    // on the starting configuration not being dynamic. The shape is a member of the configuration
    // itself and not of a mode.
    const OverlayCase cases[] = {
        {"the built-in solid black tint", [](Configuration& c) { c = Configuration::defaultConfiguration(); }, true},
        {"nothing drawn", [](Configuration&) {}, false},
        {"a shadow", [](Configuration& c) { c.staticConfiguration.hasShadow = true; }, true},
        {"a menu-bar border", [](Configuration& c) { c.staticConfiguration.borderOnMenuBar = true; }, true},
        {"a tint", [](Configuration& c) { c.staticConfiguration.tintKind = MenuBarTintKind::adaptive; }, true},
        {"a shape", [](Configuration& c) { c.shapeKind = MenuBarShapeKind::split; }, true},
        {"a background", [](Configuration& c) { c.staticConfiguration.backgroundKind = MenuBarBackgroundKind::glass; },
         true},
        {"a border on the Zel bar only", [](Configuration& c) { c.staticConfiguration.borderOnVellBar = true; },
         false},
        {"the Zel bar's own look",
         [](Configuration& c) {
             // The bar's own border is not drawn over the menu bar, so it needs no panels even
             // with the override on.
             c.vellBarAppearance.overridesMenuBar = true;
             c.vellBarAppearance.hasBorder = true;
         },
         false},
        {"colours, opacities, widths and margins",
         [](Configuration& c) {
             // These values only describe how something would be drawn. An opacity of 1 with
             // noTint, or a width of 4 without a border, still draws nothing.
             c.staticConfiguration.tintColor = kModeRed;
             c.staticConfiguration.tintOpacity = 1;
             c.staticConfiguration.borderWidth = 4;
             c.leftMargin = 12;
         },
         false},
        {"a dynamic configuration's dark shadow, in light",
         [](Configuration& c) {
             // Being dynamic puts the light mode in force, so the shadow in the dark mode has no
             // effect yet. The check after the loop repeats this setup in dark.
             c.isDynamic = true;
             c.darkModeConfiguration.hasShadow = true;
         },
         false},
        {"a dynamic configuration's light background, in light",
         [](Configuration& c) {
             c.isDynamic = true;
             c.lightModeConfiguration.backgroundKind = MenuBarBackgroundKind::solid;
         },
         true},
    };
    for (const OverlayCase& overlay : cases) {
        // Built afresh for each row, so one row's change cannot make the next one need panels.
        Configuration configuration = drawingNothingInAnyMode();
        overlay.change(configuration);
        EXPECT_EQ(configuration.needsOverlayPanels(host), overlay.needsPanels) << overlay.name;
    }

    Configuration darkShadow = drawingNothingInAnyMode();
    darkShadow.isDynamic = true;
    darkShadow.darkModeConfiguration.hasShadow = true;
    switchTo("dark");
    EXPECT_TRUE(darkShadow.needsOverlayPanels(host)) << "read afresh once the appearance is dark";
    // The dark shadow is still set and the appearance is still dark, but the static mode now
    // applies and draws nothing.
    darkShadow.isDynamic = false;
    EXPECT_FALSE(darkShadow.needsOverlayPanels(host)) << "the static mode, whatever the appearance";
}

}  // namespace
}  // namespace vell::test
