/*
 * Converts text between UTF-8, UTF-16 and scalar values. Reading UTF-8 goes through nextScalar,
 * which holds all the rules of well-formedness, and writing it goes through appendUtf8, which
 * checks nothing. The strict functions stop at the first bad sequence, while the lenient ones put
 * U+FFFD in its place. No state is kept between calls.
 */
#include "Platform/Coding/Utf8.h"

namespace vell {

namespace {

constexpr char32_t kReplacementCharacter = 0xfffd;

// Continuation bytes have the form 10xxxxxx.
bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }
bool isSurrogate(char32_t scalar) { return scalar >= 0xd800 && scalar <= 0xdfff; }

// The scalar value starting at `position`, moving past it; none for a sequence that is not well formed.
std::optional<char32_t> nextScalar(std::string_view text, std::size_t& position) {
    // The position must be below the text's size. It moves only on success, which lets a caller
    // choose how to step over a bad byte.
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    std::size_t length = 0;
    char32_t scalar = 0;
    // The least value that needs this length; anything below it is an overlong form, such as c0 80
    // for NUL.
    char32_t smallest = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2, scalar = lead & 0x1f, smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, scalar = lead & 0x0f, smallest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, scalar = lead & 0x07, smallest = 0x10000;
    } else {
        // A stray continuation byte, or a lead of 0xf8 and above.
        return std::nullopt;
    }
    if (text.size() - position < length) return std::nullopt;
    for (std::size_t index = 1; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(text[position + index]);
        if (!isContinuation(byte)) return std::nullopt;
        // Each byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
        scalar = (scalar << 6) | (byte & 0x3f);
    }
    // Four bytes can encode past the Unicode range: f4 90 80 80 is 0x110000.
    if (scalar < smallest || scalar > 0x10ffff || isSurrogate(scalar)) return std::nullopt;
    position += length;
    return scalar;
}

void appendUtf8(std::string& text, char32_t scalar) {
    // Callers replace surrogates and values above 0x10ffff first; here they would be encoded as
    // they are. U+20AC takes the three-byte branch and gives e2 82 ac.
    if (scalar < 0x80) {
        text += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        text += static_cast<char>(0xc0 | (scalar >> 6));
        text += static_cast<char>(0x80 | (scalar & 0x3f));
    } else if (scalar < 0x10000) {
        text += static_cast<char>(0xe0 | (scalar >> 12));
        text += static_cast<char>(0x80 | ((scalar >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (scalar & 0x3f));
    } else {
        text += static_cast<char>(0xf0 | (scalar >> 18));
        text += static_cast<char>(0x80 | ((scalar >> 12) & 0x3f));
        text += static_cast<char>(0x80 | ((scalar >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (scalar & 0x3f));
    }
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        if (!nextScalar(text, position)) return false;
    }
    return true;
}

std::optional<std::u16string> utf16FromUtf8(std::string_view text) {
    std::u16string units;
    // Enough for any input, as no sequence yields more units than it has bytes.
    units.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const auto scalar = nextScalar(text, position);
        if (!scalar) return std::nullopt;
        if (*scalar < 0x10000) {
            units += static_cast<char16_t>(*scalar);
        } else {
            // The 20 bits above 0x10000 are split in halves: U+1F600 leaves 0xf600, giving d83d
            // and de00.
            units += static_cast<char16_t>(0xd800 + ((*scalar - 0x10000) >> 10));
            units += static_cast<char16_t>(0xdc00 + ((*scalar - 0x10000) & 0x3ff));
        }
    }
    return units;
}

std::string utf8FromUtf16(std::u16string_view units) {
    std::string text;
    // Only a starting size: one unit can take up to three bytes.
    text.reserve(units.size());
    for (std::size_t index = 0; index < units.size(); ++index) {
        const char32_t unit = units[index];
        // The bounds test guards the look at the next unit, so a high surrogate at the end counts
        // as unpaired.
        const bool pairs = unit >= 0xd800 && unit <= 0xdbff && index + 1 < units.size() &&
                           units[index + 1] >= 0xdc00 && units[index + 1] <= 0xdfff;
        if (pairs) {
            // The increment consumes the low surrogate, which the loop would otherwise meet again
            // as a lone one.
            appendUtf8(text, 0x10000 + ((unit - 0xd800) << 10) + (units[++index] - 0xdc00));
        } else {
            appendUtf8(text, isSurrogate(unit) ? kReplacementCharacter : unit);
        }
    }
    return text;
}

char32_t scalarOfUtf8At(std::string_view text, std::size_t& position) {
    if (const auto scalar = nextScalar(text, position)) return *scalar;
    // Steps one byte, so the cut sequence e2 82 reads as two U+FFFD and reading always advances.
    ++position;
    return kReplacementCharacter;
}

std::string utf8FromScalars(std::u32string_view scalars) {
    std::string text;
    text.reserve(scalars.size());
    for (const char32_t scalar : scalars) {
        // Replaced before encoding, because appendUtf8 would write such values out as malformed
        // UTF-8.
        appendUtf8(text, isSurrogate(scalar) || scalar > 0x10ffff ? kReplacementCharacter : scalar);
    }
    return text;
}

}  // namespace vell
