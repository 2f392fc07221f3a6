/*
 * Pins down how a menu shortcut is written: the modifier glyphs in the fixed order control,
 * option, shift, command, then the key with no separator. One test runs shortcutText over a table
 * of flags and key names. The other checks the glyph run of modifierGlyphs alone, including the
 * empty run for no flags.
 */
#include "Platform/AppKit/ShortcutText.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

constexpr EventFlags kAllModifiers = EventFlags::control | EventFlags::option | EventFlags::shift | EventFlags::command;

TEST(ShortcutTextTest, TheModifiersGlyphsInTheMacsOrderThenTheKeyWithNothingBetween) {
    const struct {
        EventFlags modifiers;
        // Letter case in the key name does not matter: "SPACE" and "Space" both show as Space,
        // while a lone "q" becomes Q.
        const char* key;
        const char* shown;
    } cases[] = {
        {EventFlags::command, ",", "\u2318,"},
        {EventFlags::command, "q", "\u2318Q"},
        {EventFlags::command | EventFlags::option, "q", "\u2325\u2318Q"},
        {EventFlags::control, "Space", "\u2303Space"},
        {EventFlags::shift | EventFlags::control, "f", "\u2303\u21E7F"},
        {kAllModifiers, "F1", "\u2303\u2325\u21E7\u2318F1"},
        {EventFlags::option, "\u2303", "\u2325\u2303"},        // a modifier key's own glyph, untouched
        {EventFlags::command, "page down", "\u2318Page Down"},  // each word capitalised
        {EventFlags::command, "SPACE", "\u2318Space"},
        {EventFlags{}, "a", "A"},
        {EventFlags{}, "1\u20E3", "1\u20E3"},
        {EventFlags::command, "", "\u2318"},  // a key nothing names
    };
    for (const auto& [modifiers, key, shown] : cases) {
        EXPECT_EQ(shortcutText(modifiers, key), shown) << key;
    }
}

TEST(ShortcutTextTest, ModifierGlyphsStandInTheMacsOrderWhateverTheFlagsOrder) {
    EXPECT_EQ(modifierGlyphs(EventFlags{}), "");
    EXPECT_EQ(modifierGlyphs(EventFlags::command | EventFlags::control), "\u2303\u2318");
    EXPECT_EQ(modifierGlyphs(kAllModifiers), "\u2303\u2325\u21E7\u2318");
}

}  // namespace
}  // namespace vell
