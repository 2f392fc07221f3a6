#include "Vell/Profiles/ProfileName.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Coding/Utf8.h"

namespace vell {

namespace {

bool isBreak(char32_t character) {
    return character == U'\t' || character == U'\n' || character == U'\v' || character == U'\f' ||
           character == U'\r' || character == 0x85 || character == 0x2028 || character == 0x2029;
}

bool isControl(char32_t character) { return character < 0x20 || (character >= 0x7f && character <= 0x9f); }

// The marks, embeddings, overrides and isolates that turn the writing direction of the text around them.
bool isDirectionFormatting(char32_t character) {
    return character == 0x061c || character == 0x200e || character == 0x200f ||
           (character >= 0x202a && character <= 0x202e) || (character >= 0x2066 && character <= 0x2069);
}

bool isBlank(char32_t character) {
    return character == U' ' || character == 0xa0 || character == 0x1680 ||
           (character >= 0x2000 && character <= 0x200a) || character == 0x202f || character == 0x205f ||
           character == 0x3000;
}

}  // namespace

// Reads only as far as the characters kept: a name from elsewhere may run to millions.
std::string cleanedProfileName(std::string_view name) {
    std::u32string cleaned;
    for (std::size_t position = 0; position < name.size() && cleaned.size() < kProfileNameCharacterLimit;) {
        const char32_t character = scalarOfUtf8At(name, position);
        if (isBreak(character)) {
            if (!cleaned.empty() && cleaned.back() != U' ') cleaned += U' ';
        } else if (!isControl(character) && !isDirectionFormatting(character) &&
                   !(cleaned.empty() && isBlank(character))) {
            cleaned += character;
        }
    }
    while (!cleaned.empty() && isBlank(cleaned.back())) cleaned.pop_back();
    return cleaned.empty() ? localized("Untitled") : utf8FromScalars(cleaned);
}

}  // namespace vell
