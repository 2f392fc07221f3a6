/*
 * Checks how an appearance name is turned into light or dark, with one table of names run through
 * systemAppearance.
 */
#include "Vell/Automation/SystemAppearance.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

TEST(SystemAppearanceTests, NamesGiveLightOrDark) {
    // Dark wins when a name mentions both, as in "com.example.darkish.light", and "MidnightDARK"
    // shows that letter case does not matter. A name that mentions neither, such as
    // "com.example.graphite", comes out light, so light is the fallback.
    const struct {
        const char* name;
        SystemAppearance expected;
    } cases[] = {
        {"NSAppearanceNameAqua", SystemAppearance::light},
        {"NSAppearanceNameDarkAqua", SystemAppearance::dark},
        {"NSAppearanceNameVibrantDark", SystemAppearance::dark},
        {"NSAppearanceNameVibrantLight", SystemAppearance::light},
        {"NSAppearanceNameAccessibilityHighContrastAqua", SystemAppearance::light},
        {"NSAppearanceNameAccessibilityHighContrastDarkAqua", SystemAppearance::dark},
        {"NSAppearanceNameAccessibilityHighContrastVibrantDark", SystemAppearance::dark},
        {"NSAppearanceNameAccessibilityHighContrastVibrantLight", SystemAppearance::light},
        // Unknown names by what they mention, in any case.
        {"com.example.MidnightDARK", SystemAppearance::dark},
        {"com.example.darkish.light", SystemAppearance::dark},
        {"com.example.Light", SystemAppearance::light},
        {"com.example.aqua", SystemAppearance::light},
        {"com.example.graphite", SystemAppearance::light},
        {"", SystemAppearance::light},
    };
    for (const auto& [name, expected] : cases) {
        // The name is printed on failure because every row shares this one expectation.
        EXPECT_EQ(systemAppearance(name), expected) << name;
    }
}

}  // namespace
}  // namespace vell::test
