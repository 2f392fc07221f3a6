/*
 * Joins the glyphs of the held modifiers to the key's name in title case; nothing is kept between
 * calls.
 */
#include "Platform/AppKit/ShortcutText.h"

#include <array>
#include <cctype>

namespace vell {

namespace {

struct ModifierGlyph {
    EventFlags flag;
    const char* glyph;
};
// The text follows the order of these rows, however the flags were combined.
constexpr std::array<ModifierGlyph, 4> kModifierGlyphs = {{
    {EventFlags::control, "\u2303"},
    {EventFlags::option, "\u2325"},
    {EventFlags::shift, "\u21E7"},
    {EventFlags::command, "\u2318"},
}};

// Words are separated by white space.
std::string capitalizingWords(std::string_view text) {
    std::string capitalized(text);
    bool startsWord = true;
    for (char& character : capitalized) {
        // The character functions are undefined for negative values, which a plain char may hold.
        const auto byte = static_cast<unsigned char>(character);
        if (std::isspace(byte)) {
            startsWord = true;
            continue;
        }
        // Bytes of a multi-byte UTF-8 character pass unchanged but still end the word's start, so
        // "page DOWN" becomes "Page Down".
        if (byte < 0x80) character = static_cast<char>(startsWord ? std::toupper(byte) : std::tolower(byte));
        startsWord = false;
    }
    return capitalized;
}

}  // namespace

std::string modifierGlyphs(EventFlags modifiers) {
    std::string glyphs;
    for (const ModifierGlyph& modifier : kModifierGlyphs) {
        if (hasAny(modifiers, modifier.flag)) glyphs += modifier.glyph;
    }
    return glyphs;
}

std::string shortcutText(EventFlags modifiers, std::string_view keyName) {
    return modifierGlyphs(modifiers) + capitalizingWords(keyName);
}

}  // namespace vell
