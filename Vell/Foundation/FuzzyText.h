#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// A text as the fuzzy matcher compares it: decoded from UTF-8 once (ill-formed bytes read as U+FFFD) and
// case-folded unless case matters, so that a caller searching the same texts on every keystroke keeps these with
// them until they change, and no keystroke decodes or folds a text again. A pattern scores it as made with the
// same case rule.
class FuzzyText {
public:
    FuzzyText(std::string_view text, bool isCaseSensitive);

    std::u32string_view characters() const { return characters_; }
    // Runs of characters between white space.
    std::size_t wordCount() const { return wordCount_; }
    // Which characters the text holds, one bit per characterBit: a character whose bit is clear is not in it.
    std::uint64_t characterSet() const { return characterSet_; }

    // A letter's bit is its own (the two cases share one), and so is a digit's and the space's; other characters
    // share the rest. Names are mostly letters and digits, so that a query's letters seldom meet another
    // character's bit in a text that lacks them.
    static std::uint64_t characterBit(char32_t character);

    // Decodes `text` into `characters` as the constructor does, reusing its room.
    static void decode(std::string_view text, bool isCaseSensitive, std::u32string& characters);

private:
    std::u32string characters_;
    std::size_t wordCount_ = 0;
    std::uint64_t characterSet_ = 0;
};

}  // namespace vell
