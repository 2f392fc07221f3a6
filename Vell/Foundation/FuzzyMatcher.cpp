#include "Vell/Foundation/FuzzyMatcher.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vell {

namespace {

constexpr std::size_t kBlockBits = 64;
constexpr std::size_t kAsciiCount = 128;
constexpr char32_t kReplacementCharacter = 0xFFFD;

char32_t foldedCharacter(char32_t character) {
    if (character < kAsciiCount) return character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(character), U_FOLD_CASE_DEFAULT));
}

// One step of the bit-parallel edit-distance recurrence (Myers, in Hyyrö's blocked form) for one block of 64 query
// positions and one text character: `positive` and `negative` hold the block's vertical differences, `carry` is the
// horizontal difference (−1, 0 or +1) coming in at the block's top; returns the one leaving at `outBit`.
int advanceBlock(std::uint64_t& positive, std::uint64_t& negative, std::uint64_t matches, int carry,
                 unsigned outBit) {
    const std::uint64_t carryNegative = carry < 0 ? 1 : 0;
    const std::uint64_t carryPositive = carry > 0 ? 1 : 0;
    const std::uint64_t verticalChange = matches | negative;
    matches |= carryNegative;
    const std::uint64_t horizontalChange = (((matches & positive) + positive) ^ positive) | matches;
    std::uint64_t horizontalPositive = negative | ~(horizontalChange | positive);
    std::uint64_t horizontalNegative = positive & horizontalChange;
    const int out =
        static_cast<int>((horizontalPositive >> outBit) & 1) - static_cast<int>((horizontalNegative >> outBit) & 1);
    horizontalPositive = (horizontalPositive << 1) | carryPositive;
    horizontalNegative = (horizontalNegative << 1) | carryNegative;
    positive = horizontalNegative | ~(verticalChange | horizontalPositive);
    negative = horizontalPositive & verticalChange;
    return out;
}

}  // namespace

FuzzyPattern::FuzzyPattern(std::string_view query, const FuzzyMatchSettings& settings) : settings_(settings) {
    std::vector<char32_t> characters;
    decode(query, characters);
    length_ = characters.size();
    blocks_ = (length_ + kBlockBits - 1) / kBlockBits;
    for (const char32_t character : characters) {
        if (character >= kAsciiCount) otherCharacters_.push_back(character);
    }
    std::ranges::sort(otherCharacters_);
    otherCharacters_.erase(std::ranges::unique(otherCharacters_).begin(), otherCharacters_.end());
    masks_.assign((kAsciiCount + otherCharacters_.size() + 1) * blocks_, 0);
    for (std::size_t position = 0; position < length_; ++position) {
        const std::size_t offset = maskOffset(characters[length_ - 1 - position]);
        masks_[offset + position / kBlockBits] |= std::uint64_t{1} << (position % kBlockBits);
    }
}

std::size_t FuzzyPattern::maskOffset(char32_t character) const {
    if (character < kAsciiCount) return character * blocks_;
    const auto found = std::ranges::lower_bound(otherCharacters_, character);
    const std::size_t other = found == otherCharacters_.end() || *found != character
                                  ? otherCharacters_.size()
                                  : static_cast<std::size_t>(found - otherCharacters_.begin());
    return (kAsciiCount + other) * blocks_;
}

void FuzzyPattern::decode(std::string_view text, std::vector<char32_t>& characters) const {
    characters.clear();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int64_t>(text.size());
    std::int64_t offset = 0;
    while (offset < size) {
        UChar32 decoded = 0;
        U8_NEXT(bytes, offset, size, decoded);
        const char32_t character = decoded < 0 ? kReplacementCharacter : static_cast<char32_t>(decoded);
        characters.push_back(settings_.isCaseSensitive ? character : foldedCharacter(character));
    }
}

double FuzzyPattern::startPenalty(std::size_t start) const {
    const double offset = std::abs(static_cast<double>(start) - settings_.location);
    if (settings_.distance > 0) return offset / settings_.distance;
    return offset == 0 ? 0 : std::numeric_limits<double>::infinity();
}

std::optional<double> FuzzyPattern::score(std::string_view text) const {
    Scratch scratch;
    return score(text, scratch);
}

std::optional<double> FuzzyPattern::score(std::string_view text, Scratch& scratch) const {
    if (length_ == 0) return std::nullopt;
    decode(text, scratch.characters);
    // Column 0 of the recurrence: the query against nothing costs one edit per character.
    scratch.positive.assign(blocks_, ~std::uint64_t{0});
    scratch.negative.assign(blocks_, 0);
    const std::size_t lastBlock = blocks_ - 1;
    const auto lastBit = static_cast<unsigned>((length_ - 1) % kBlockBits);
    const double length = static_cast<double>(length_);

    // Reading the text backwards, the edits after a character are the fewest of any occurrence starting there.
    auto edits = static_cast<std::int64_t>(length_);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t start = scratch.characters.size(); start-- > 0;) {
        const std::uint64_t* matches = masks_.data() + maskOffset(scratch.characters[start]);
        int carry = 0;
        for (std::size_t block = 0; block < blocks_; ++block) {
            carry = advanceBlock(scratch.positive[block], scratch.negative[block], matches[block], carry,
                                 block == lastBlock ? lastBit : kBlockBits - 1);
        }
        edits += carry;
        best = std::min(best, static_cast<double>(edits) / length + startPenalty(start));
    }
    if (best > settings_.threshold) return std::nullopt;
    return best;
}

}  // namespace vell
