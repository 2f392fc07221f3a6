/*
 * Checks how an appearance name is turned into light or dark. systemAppearance has to settle on
 * one of the two for whatever name it gets here, while systemAppearanceFromName may answer
 * nullopt. They agree on names that mention dark, light or aqua and part on one such as
 * "Graphite", where the first gives light and the second gives nothing.
 */
#include "Vell/Vocabulary/SystemAppearance.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

TEST(SystemAppearanceTests, NamesGiveLightOrDark) {
    // A mention of dark outweighs one of light: "com.example.darkish.light" holds both and is
    // expected to be dark. It also shows that the match may lie inside a longer word.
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
        EXPECT_EQ(systemAppearance(name), expected) << name;
    }
}

TEST(SystemAppearanceTests, AnyNameTellsWhatItMentionsOrNothing) {
    // Aqua counts as a mention of light, so "MyAquaTheme" gives light and not nullopt. Dark still
    // wins over it, as "NSAppearanceNameDarkAqua" shows.
    const struct {
        const char* name;
        std::optional<SystemAppearance> expected;
    } cases[] = {
        {"MidnightDark", SystemAppearance::dark},
        {"SomethingLight", SystemAppearance::light},
        {"MyAquaTheme", SystemAppearance::light},
        {"DarkAndLight", SystemAppearance::dark},
        {"NSAppearanceNameDarkAqua", SystemAppearance::dark},
        {"Graphite", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(systemAppearanceFromName(name), expected) << name;
    }
    EXPECT_EQ(systemAppearance("Graphite"), SystemAppearance::light) << "the appearance form falls back to light";
}

}  // namespace
}  // namespace vell::test
