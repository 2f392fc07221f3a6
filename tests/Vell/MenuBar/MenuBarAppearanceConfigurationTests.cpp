/*
 * Fixes the built-in values of the appearance configuration and the meaning of equality between
 * configurations. A table reads selected fields from the shared default through small functions
 * and compares them as variants. The remaining tests change a copy of that default in one place
 * and expect inequality, or compare addresses to show that the shared objects are made once. The
 * defaults are handed out by reference, so the tests copy them before changing anything.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <variant>

namespace vell {
namespace {

// Grey black and sRGB black look the same on screen but are unequal values, and the equality tests
// depend on that difference.
const CGColor kGreyBlack{ColorSpace::deviceGray, {0, 1}};
const CGColor kSRGBBlack{ColorSpace::sRGB, {0, 0, 0, 1}};
const CGColor kSRGBWhite{ColorSpace::sRGB, {1, 1, 1, 1}};

using Configuration = MenuBarAppearanceConfigurationV2;
using FieldValue = std::variant<bool, double, CGColor, ZelGradient, MenuBarShapeKind, MenuBarEndCap, MenuBarTintKind,
                                MenuBarBackgroundKind, MenuBarGlassStyle>;

// One field to check. The reader's result and the expected value are compared as variants, so the
// kind has to match as well as the value: a double field needs 0.0 or 1.0, because false or
// another alternative would never compare equal.
struct DefaultCase {
    std::string field;
    std::function<FieldValue(const Configuration&)> read;
    FieldValue expected;
};

// Names the case by its field in test listings.
void PrintTo(const DefaultCase& defaultCase, std::ostream* out) { *out << defaultCase.field; }

// The fixture adds nothing of its own; TEST_P needs a class that carries the parameter type.
class AppearanceDefaultValueTest : public testing::TestWithParam<DefaultCase> {};

TEST_P(AppearanceDefaultValueTest, HoldsTheBuiltInValue) {
    EXPECT_EQ(GetParam().read(Configuration::defaultConfiguration()), GetParam().expected) << GetParam().field;
}

// It is built from the two sRGB constants above, which are initialized first because they come
// earlier in the same file.
const ZelGradient kWhiteToBlack{{{kSRGBWhite, 0}, {kSRGBBlack, 1}}};

INSTANTIATE_TEST_SUITE_P(
    Table, AppearanceDefaultValueTest,
    testing::Values(
        DefaultCase{"shapeKind", [](auto& c) { return c.shapeKind; }, MenuBarShapeKind::noShape},
        DefaultCase{"fullShapeInfo.leadingEndCap", [](auto& c) { return c.fullShapeInfo.leadingEndCap; },
                    MenuBarEndCap::round},
        DefaultCase{"splitShapeInfo.trailing.trailingEndCap",
                    [](auto& c) { return c.splitShapeInfo.trailing.trailingEndCap; }, MenuBarEndCap::round},
        DefaultCase{"notchShapeInfo.leading.leadingEndCap",
                    [](auto& c) { return c.notchShapeInfo.leading.leadingEndCap; }, MenuBarEndCap::round},
        DefaultCase{"isInset", [](auto& c) { return c.isInset; }, true},
        DefaultCase{"notchMargin", [](auto& c) { return c.notchMargin; }, 0.0},
        DefaultCase{"isDynamic", [](auto& c) { return c.isDynamic; }, false},
        DefaultCase{"static tintKind", [](auto& c) { return c.staticConfiguration.tintKind; }, MenuBarTintKind::solid},
        DefaultCase{"static tintColor", [](auto& c) { return c.staticConfiguration.tintColor; }, kGreyBlack},
        DefaultCase{"static tintOpacity", [](auto& c) { return c.staticConfiguration.tintOpacity; }, 0.2},
        DefaultCase{"dark tintGradient", [](auto& c) { return c.darkModeConfiguration.tintGradient; }, kWhiteToBlack},
        DefaultCase{"light backgroundKind", [](auto& c) { return c.lightModeConfiguration.backgroundKind; },
                    MenuBarBackgroundKind::none},
        DefaultCase{"static backgroundOpacity", [](auto& c) { return c.staticConfiguration.backgroundOpacity; }, 0.2},
        DefaultCase{"static backgroundBorderWidth",
                    [](auto& c) { return c.staticConfiguration.backgroundBorderWidth; }, 1.0},
        DefaultCase{"static borderOnVellBar", [](auto& c) { return c.staticConfiguration.borderOnVellBar; }, false},
        DefaultCase{"static tintGlassStyle", [](auto& c) { return c.staticConfiguration.tintGlassStyle; },
                    MenuBarGlassStyle::regular},
        DefaultCase{"bar overridesMenuBar", [](auto& c) { return c.vellBarAppearance.overridesMenuBar; }, false},
        DefaultCase{"bar tintKind", [](auto& c) { return c.vellBarAppearance.tintKind; }, MenuBarTintKind::solid},
        DefaultCase{"bar tintOpacity", [](auto& c) { return c.vellBarAppearance.tintOpacity; }, 0.2},
        DefaultCase{"bar borderColor", [](auto& c) { return c.vellBarAppearance.borderColor; }, kGreyBlack},
        DefaultCase{"bar borderWidth", [](auto& c) { return c.vellBarAppearance.borderWidth; }, 1.0}),
    [](const auto& info) {
        // GoogleTest doesn't accept spaces or dots in a test name, so they are dropped: "static
        // tintKind" becomes "statictintKind". Two fields must therefore still differ in their
        // letters and digits, or the names would collide.
        std::string name;
        for (char character : info.param.field)
            if (std::isalnum(static_cast<unsigned char>(character))) name += character;
        return name;
    });

TEST(AppearanceDefaultsTest, EveryModeAndTheBarStartFromTheirOwnDefaults) {
    // Held by reference and not copied, because the last check compares its address with that of a
    // second call.
    const Configuration& configuration = Configuration::defaultConfiguration();
    const auto& partial = MenuBarAppearancePartialConfiguration::defaultConfiguration();
    EXPECT_EQ(configuration.lightModeConfiguration, partial);
    EXPECT_EQ(configuration.darkModeConfiguration, partial);
    EXPECT_EQ(configuration.staticConfiguration, partial);
    EXPECT_EQ(configuration.vellBarAppearance, VellBarAppearance::defaultAppearance());
    EXPECT_EQ(ZelGradient::defaultGradient(), kWhiteToBlack);
    EXPECT_EQ(&Configuration::defaultConfiguration(), &configuration) << "made once";
}

TEST(AppearanceEqualityTest, BlackInAnotherColourSpaceIsAChange) {
    const Configuration original = Configuration::defaultConfiguration();
    Configuration inSRGB = original;
    // Only the colour space changes; the colour is black with full alpha before and after.
    inSRGB.staticConfiguration.tintColor = kSRGBBlack;
    EXPECT_NE(inSRGB, original);
    // The difference must show in the mode's own comparison too, not just in that of the whole
    // configuration.
    EXPECT_NE(inSRGB.staticConfiguration, original.staticConfiguration);

    Configuration barInSRGB = original;
    barInSRGB.vellBarAppearance.borderColor = kSRGBBlack;
    EXPECT_NE(barInSRGB, original);

    inSRGB.staticConfiguration.tintColor = kGreyBlack;
    EXPECT_EQ(inSRGB, original) << "set back to an equal colour";
}

TEST(AppearanceEqualityTest, GradientsCompareByEveryStopInOrder) {
    const ZelGradient& gradient = ZelGradient::defaultGradient();
    // Each variant differs from the default in one way: the order of the stops, the last position
    // (0.9 in place of 1), or the number of stops. The longer one repeats its final stop, so it
    // differs as data even though the added stop brings no new colour.
    const ZelGradient reversed{{gradient.stops[1], gradient.stops[0]}};
    const ZelGradient moved{{gradient.stops[0], {kSRGBBlack, 0.9}}};
    const ZelGradient longer{{gradient.stops[0], gradient.stops[1], {kSRGBBlack, 1}}};
    for (const ZelGradient& other : {reversed, moved, longer}) {
        Configuration changed = Configuration::defaultConfiguration();
        changed.lightModeConfiguration.backgroundGradient = other;
        EXPECT_NE(changed, Configuration::defaultConfiguration());
    }
}

TEST(AppearanceEqualityTest, CapsOfAShapeNotSelectedStillCount) {
    Configuration changed = Configuration::defaultConfiguration();
    // The default shape is noShape, so these caps aren't in use. Equality still counts them, and
    // an edit to a shape that isn't selected is therefore a change.
    changed.notchShapeInfo.trailing.trailingEndCap = MenuBarEndCap::square;
    EXPECT_NE(changed, Configuration::defaultConfiguration());
}

TEST(DefaultsSharedDefaultsTest, TheInitialAppearanceIsACopyOfTheBuiltInConfiguration) {
    const Configuration& initial = Defaults::defaultAppearanceConfiguration();
    EXPECT_EQ(initial, Configuration::defaultConfiguration());
    // Equal content at another address shows that the initial appearance is a separate object. The
    // next check shows that it, too, stays the same object from call to call.
    EXPECT_NE(&initial, &Configuration::defaultConfiguration()) << "a copy";
    EXPECT_EQ(&Defaults::defaultAppearanceConfiguration(), &initial) << "made once";
}

}  // namespace
}  // namespace vell
