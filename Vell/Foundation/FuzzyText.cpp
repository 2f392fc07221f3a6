/*
 * Turns a text into the form the fuzzy matcher compares. The constructor runs decode once, then
 * derives the word count and the character set from its result, so both describe the text after
 * folding. decode also serves callers that keep their own buffer.
 */
#include "Vell/Foundation/FuzzyText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace vell {

namespace {

constexpr char32_t kFirstNonAscii = 128;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Folds one character to one character, so folding never changes a text's length or shifts its
// positions. ASCII is settled without a call into ICU.
char32_t foldedCharacter(char32_t character) {
    if (character < kFirstNonAscii) return character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(character), U_FOLD_CASE_DEFAULT));
}

// A word is counted where it starts, so repeated or trailing white space adds nothing: "ab  c "
// gives 2.
std::size_t wordsIn(std::u32string_view characters) {
    std::size_t words = 0;
    bool inWord = false;
    for (const char32_t character : characters) {
        const bool isSpace = u_isUWhiteSpace(static_cast<UChar32>(character));
        if (!isSpace && !inWord) ++words;
        inWord = !isSpace;
    }
    return words;
}

}  // namespace

// Bits 0-25 are letters, 26-35 digits, 36 the space, 37-49 other ASCII and 50-63 the rest. '7'
// gets 26 + 7 = 33, '-' (45) gets 37 + 45 % 13 = 43 and 'é' (233) gets 50 + 233 % 14 = 59.
std::uint64_t FuzzyText::characterBit(char32_t character) {
    constexpr unsigned kDigitBits = 26;
    constexpr unsigned kSpaceBit = kDigitBits + 10;
    constexpr unsigned kOtherAsciiBits = kSpaceBit + 1;
    constexpr unsigned kOtherAsciiBitCount = 13;
    constexpr unsigned kNonAsciiBits = kOtherAsciiBits + kOtherAsciiBitCount;
    constexpr unsigned kNonAsciiBitCount = 64 - kNonAsciiBits;
    unsigned bit = 0;
    if (character >= 'a' && character <= 'z') bit = character - 'a';
    else if (character >= 'A' && character <= 'Z') bit = character - 'A';
    else if (character >= '0' && character <= '9') bit = kDigitBits + (character - '0');
    else if (character == ' ') bit = kSpaceBit;
    else if (character < kFirstNonAscii) bit = kOtherAsciiBits + character % kOtherAsciiBitCount;
    else bit = kNonAsciiBits + character % kNonAsciiBitCount;
    return std::uint64_t{1} << bit;
}

FuzzyText::FuzzyText(std::string_view text, bool isCaseSensitive) {
    decode(text, isCaseSensitive, characters_);
    // A list keeps thousands of these and a keystroke reads them all: one block of exactly their size each, made
    // one after another, lies close to the next in memory where the growth's spare room and freed blocks would not.
    characters_.shrink_to_fit();
    wordCount_ = wordsIn(characters_);
    for (const char32_t character : characters_) characterSet_ |= characterBit(character);
}

void FuzzyText::decode(std::string_view text, bool isCaseSensitive, std::u32string& characters) {
    characters.clear();
    characters.reserve(text.size());  // never fewer bytes than characters
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int64_t>(text.size());
    std::int64_t offset = 0;
    while (offset < size) {
        UChar32 decoded = 0;
        // U8_NEXT moves offset on by at least one byte, so the loop ends on ill-formed text too,
        // which it reports as a negative value.
        U8_NEXT(bytes, offset, size, decoded);
        const char32_t character = decoded < 0 ? kReplacementCharacter : static_cast<char32_t>(decoded);
        characters.push_back(isCaseSensitive ? character : foldedCharacter(character));
    }
}

}  // namespace vell
