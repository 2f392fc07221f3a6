/*
 * Measures, cleans and splits UTF-8 text with ICU. Trimming and splitting walk the original bytes
 * through one shared code point loop and cut at its offsets, so what they keep is byte for byte
 * the input. The other functions convert to UTF-16, where ill-formed bytes become U+FFFD.
 */
#include "Vell/Diagnostics/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace vell {

namespace {

// Calls `visit(start, end, isWhiteSpace)` for each code point of `text`, by byte offsets.
template <class Visit>
void forEachCodePoint(std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        const int32_t start = offset;
        UChar32 codePoint = 0;
        // Moves `offset` past the code point and gives a negative value for ill-formed bytes,
        // which then count as not white space and are kept.
        U8_NEXT(bytes, offset, length, codePoint);
        visit(static_cast<std::size_t>(start), static_cast<std::size_t>(offset), codePoint >= 0 && u_isUWhiteSpace(codePoint));
    }
}

}  // namespace

std::size_t characterCount(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Checked before `characters` is used; code points are the nearest count available without the
    // iterator.
    if (U_FAILURE(status)) return static_cast<std::size_t>(unicode.countChar32());
    characters->setText(unicode);
    std::size_t count = 0;
    // Each boundary after the start closes one character, so "e" with a combining accent counts 1
    // and empty text 0.
    for (int32_t boundary = characters->next(); boundary != icu::BreakIterator::DONE; boundary = characters->next()) ++count;
    return count;
}

std::string replacingInvalidUtf8(std::string_view bytes) {
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))).toUTF8String(text);
    return text;
}

std::string lowercased(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string lower;
    // The root locale keeps "I" becoming "i" even on a Turkish system.
    unicode.toLower(icu::Locale::getRoot()).toUTF8String(lower);
    return lower;
}

std::string trimmingWhiteSpace(std::string_view text) {
    // These starting values leave first >= last when nothing but white space is seen, which gives
    // the empty string. For " Jo Ann " they end as 1 and 7, so six bytes are kept.
    std::size_t first = text.size();
    std::size_t last = 0;
    forEachCodePoint(text, [&](std::size_t start, std::size_t end, bool isWhiteSpace) {
        if (isWhiteSpace) return;
        first = std::min(first, start);
        last = end;
    });
    return first < last ? std::string(text.substr(first, last - first)) : std::string();
}

std::vector<std::string> whiteSpaceSeparatedWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    forEachCodePoint(text, [&](std::size_t start, std::size_t end, bool isWhiteSpace) {
        if (!isWhiteSpace) {
            // Only a non-empty word is closed by white space, so two spaces in a row add no empty
            // entry.
            word.append(text.substr(start, end - start));
        } else if (!word.empty()) {
            words.push_back(std::exchange(word, {}));
        }
    });
    // The last word has no white space after it to close it.
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace vell
