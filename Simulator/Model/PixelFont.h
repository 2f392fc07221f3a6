#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vell::sim::pixelFont {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kAdvance = kGlyphWidth + 1;

using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;

// The rows of a character's glyph, top first; bit 4 of a row is its leftmost pixel. Lower case is drawn as
// upper case; characters the font lacks are drawn as a box.
GlyphRows glyphRows(char c);

// Width of a line of text in font pixels.
constexpr int textWidth(std::string_view text) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * kAdvance - 1;
}

}  // namespace vell::sim::pixelFont
