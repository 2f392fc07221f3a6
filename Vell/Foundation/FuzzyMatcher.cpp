#include "Vell/Foundation/FuzzyMatcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace vell {

namespace {

constexpr std::size_t kBlockBits = 64;
constexpr std::size_t kCacheLineBytes = 64;
// How many texts ahead of the one scored the next are fetched: enough to cover a fetch from memory.
constexpr std::size_t kPrefetchDistance = 4;

// One step of the bit-parallel edit-distance recurrence (Myers, in Hyyrö's blocked form) for one block of 64 query
// positions and one text character: `positive` and `negative` hold the block's vertical differences, `carry` is the
// horizontal difference (−1, 0 or +1) coming in at the block's bottom; returns the one leaving at its top bit.
std::int64_t advanceBlock(std::uint64_t& positive, std::uint64_t& negative, std::uint64_t matches, std::int64_t carry) {
    constexpr unsigned kTopBit = kBlockBits - 1;
    const std::uint64_t carryNegative = carry < 0 ? 1 : 0;
    const std::uint64_t carryPositive = carry > 0 ? 1 : 0;
    const std::uint64_t verticalChange = matches | negative;
    matches |= carryNegative;
    const std::uint64_t horizontalChange = (((matches & positive) + positive) ^ positive) | matches;
    std::uint64_t horizontalPositive = negative | ~(horizontalChange | positive);
    std::uint64_t horizontalNegative = positive & horizontalChange;
    const auto out = static_cast<std::int64_t>(horizontalPositive >> kTopBit) -
                     static_cast<std::int64_t>(horizontalNegative >> kTopBit);
    horizontalPositive = (horizontalPositive << 1) | carryPositive;
    horizontalNegative = (horizontalNegative << 1) | carryNegative;
    positive = horizontalNegative | ~(verticalChange | horizontalPositive);
    negative = horizontalPositive & verticalChange;
    return out;
}

// The most edits of a query of `length` characters whose share of the length stays within the threshold.
double mostEditsWithin(double threshold, std::size_t length) {
    const auto share = [length](double edits) { return edits / static_cast<double>(length); };
    if (length == 0 || threshold < 0) return 0;
    double edits = std::min(std::floor(threshold * static_cast<double>(length)), static_cast<double>(length));
    while (edits < static_cast<double>(length) && share(edits + 1) <= threshold) ++edits;
    while (edits > 0 && share(edits) > threshold) --edits;
    return edits;
}

// A count of characters given as a number, the largest one where it is past any text's length.
std::size_t characterCount(double count) {
    return count < static_cast<double>(std::numeric_limits<std::uint32_t>::max()) ? static_cast<std::size_t>(count)
                                                                                  : std::numeric_limits<std::size_t>::max();
}

// A match's place in the ranking: score, then length, then words, then index, in one integer. A length or word count
// past its field counts as the field's largest: such texts rank after every shorter one, among themselves by index.
using RankKey = unsigned __int128;
constexpr unsigned kScoreShift = 64;
constexpr unsigned kLengthShift = 44;
constexpr unsigned kWordsShift = 32;
constexpr std::uint64_t kLengthLimit = (std::uint64_t{1} << 20) - 1;
constexpr std::uint64_t kWordsLimit = (std::uint64_t{1} << 12) - 1;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << 32) - 1;

RankKey rankKey(double score, const FuzzyText& text, std::size_t index) {
    const std::uint64_t length = std::min<std::uint64_t>(text.characters().size(), kLengthLimit);
    const std::uint64_t words = std::min<std::uint64_t>(text.wordCount(), kWordsLimit);
    assert(index <= kIndexMask && "more texts than a rank key numbers");
    const std::uint64_t tieBreak = (length << kLengthShift) | (words << kWordsShift) | index;
    return (RankKey{std::bit_cast<std::uint64_t>(score)} << kScoreShift) | tieBreak;
}

// Sorts keys that come in index order as a sort of the whole keys would: by all but their index bits, least
// significant byte first, each pass keeping the order of the keys it finds equal, and no pass for a byte all keys
// share. A keystroke's matches share most of their bytes, and their scores many values, so that the passes are
// few and cheaper than the comparisons of a sort.
void sortInIndexOrder(std::vector<RankKey>& keys) {
    constexpr unsigned kIndexBytes = 4;
    constexpr unsigned kKeyBytes = sizeof(RankKey);
    static_assert(kIndexMask == (std::uint64_t{1} << (8 * kIndexBytes)) - 1);
    const auto byteOf = [](RankKey key, unsigned byte) { return static_cast<std::uint8_t>(key >> (8 * byte)); };
    std::array<std::array<std::size_t, 256>, kKeyBytes - kIndexBytes> counts{};
    for (const RankKey key : keys) {
        for (unsigned byte = kIndexBytes; byte < kKeyBytes; ++byte) ++counts[byte - kIndexBytes][byteOf(key, byte)];
    }
    std::vector<RankKey> sorted(keys.size());
    for (unsigned byte = kIndexBytes; byte < kKeyBytes; ++byte) {
        std::array<std::size_t, 256>& firstSlots = counts[byte - kIndexBytes];
        if (std::ranges::find(firstSlots, keys.size()) != firstSlots.end()) continue;
        std::size_t slot = 0;
        for (std::size_t& count : firstSlots) slot += std::exchange(count, slot);
        for (const RankKey key : keys) sorted[firstSlots[byteOf(key, byte)]++] = key;
        keys.swap(sorted);
    }
}

}  // namespace

FuzzyPattern::FuzzyPattern(std::string_view query, const FuzzyMatchSettings& settings) : settings_(settings) {
    std::u32string characters;
    FuzzyText::decode(query, settings.isCaseSensitive, characters);
    length_ = characters.size();
    editsPerOffset_ = settings.distance > 0 ? static_cast<double>(length_) / settings.distance
                                            : std::numeric_limits<double>::max();
    // A match has at most threshold × length edits (counted as the score divides them) and starts at most
    // (threshold − edits ÷ length) × distance from the location.
    const double mostEdits = mostEditsWithin(settings.threshold, length_);
    const auto startsUpToLatest = [&](double edits) {
        const double share = length_ == 0 ? 0 : edits / static_cast<double>(length_);
        const double latest =
            settings.location + std::max(settings.threshold - share, 0.0) * std::max(settings.distance, 0.0);
        return std::floor(std::max(latest, 0.0)) + 2;  // one more start for rounding
    };
    editedStarts_ = mostEdits == 0 ? 0 : characterCount(startsUpToLatest(1));
    editScanPrefix_ = mostEdits == 0
                          ? 0
                          : characterCount(startsUpToLatest(1) + static_cast<double>(length_) + mostEdits);
    exactScanPrefix_ = characterCount(startsUpToLatest(0) + static_cast<double>(length_) - 1);
    // Every query character not edited away stands in the text as itself.
    fewestSameCharacters_ =
        mostEdits < static_cast<double>(length_) ? length_ - static_cast<std::size_t>(mostEdits) : 0;
    mostEdits_ = static_cast<std::int64_t>(mostEdits);
    query_ = characters;
    for (const char32_t character : characters) {
        queryCharacterSet_ |= FuzzyText::characterBit(character);
        ++positionsByCharacterBit_[std::countr_zero(FuzzyText::characterBit(character))];
    }
    blocks_ = (length_ + kBlockBits - 1) / kBlockBits;
    for (const char32_t character : characters) {
        if (character >= kAsciiCount) otherCharacters_.push_back(character);
    }
    std::ranges::sort(otherCharacters_);
    otherCharacters_.erase(std::ranges::unique(otherCharacters_).begin(), otherCharacters_.end());
    masks_.assign((kAsciiCount + otherCharacters_.size() + 1) * blocks_, 0);
    unusedBits_ = blocks_ * kBlockBits - length_;
    for (std::size_t position = 0; position < length_; ++position) {
        const std::size_t offset = maskOffset(characters[length_ - 1 - position]);
        const std::size_t bit = unusedBits_ + position;
        masks_[offset + bit / kBlockBits] |= std::uint64_t{1} << (bit % kBlockBits);
    }
}

std::size_t FuzzyPattern::otherMaskOffset(char32_t character) const {
    const auto found = std::ranges::lower_bound(otherCharacters_, character);
    const std::size_t other = found == otherCharacters_.end() || *found != character
                                  ? otherCharacters_.size()
                                  : static_cast<std::size_t>(found - otherCharacters_.begin());
    return (kAsciiCount + other) * blocks_;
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
    FuzzyText::decode(text, settings_.isCaseSensitive, scratch.characters);
    return scoreCharacters(scratch.characters, scratch);
}

std::optional<double> FuzzyPattern::score(const FuzzyText& text, Scratch& scratch) const {
    if (length_ == 0 || !mayMatch(text)) return std::nullopt;
    return scoreCharacters(text.characters(), scratch);
}

void FuzzyPattern::prefetch(const FuzzyText& text) const {
    const auto characters =
        text.characters().substr(0, std::max(editScanPrefix_, exactScanPrefix_));
    const auto* bytes = reinterpret_cast<const char*>(characters.data());
    const std::size_t size = characters.size() * sizeof(char32_t);
    for (std::size_t offset = 0; offset < size; offset += kCacheLineBytes) __builtin_prefetch(bytes + offset);
}

bool FuzzyPattern::mayMatch(const FuzzyText& text) const {
    const std::size_t mostMissing = length_ - fewestSameCharacters_;
    std::size_t missing = 0;
    for (std::uint64_t absent = queryCharacterSet_ & ~text.characterSet(); absent != 0; absent &= absent - 1) {
        missing += positionsByCharacterBit_[std::countr_zero(absent)];
        if (missing > mostMissing) return false;
    }
    return true;
}

namespace {

// The recurrence's column for a query of one block: its vertical differences, one edit a character of the query
// against nothing to begin with.
struct OneBlockColumn {
    std::uint64_t positive = ~std::uint64_t{0};
    std::uint64_t negative = 0;

    std::int64_t advance(const std::uint64_t* matches) { return advanceBlock(positive, negative, *matches, 0); }
    // The column's last value, the sum of its differences.
    std::int64_t sum() const { return std::popcount(positive) - std::popcount(negative); }
};

// The same for a query of several blocks, kept in the scratch room.
struct BlockColumns {
    std::vector<std::uint64_t>& positive;
    std::vector<std::uint64_t>& negative;

    BlockColumns(FuzzyPattern::Scratch& scratch, std::size_t blocks)
        : positive(scratch.positive), negative(scratch.negative) {
        positive.assign(blocks, ~std::uint64_t{0});
        negative.assign(blocks, 0);
    }
    std::int64_t advance(const std::uint64_t* matches) {
        std::int64_t carry = 0;
        for (std::size_t block = 0; block < positive.size(); ++block) {
            carry = advanceBlock(positive[block], negative[block], matches[block], carry);
        }
        return carry;
    }
    std::int64_t sum() const {
        std::int64_t sum = 0;
        for (std::size_t block = 0; block < positive.size(); ++block) {
            sum += std::popcount(positive[block]) - std::popcount(negative[block]);
        }
        return sum;
    }
};

}  // namespace

template <class Columns>
void FuzzyPattern::weighEditedStarts(std::u32string_view characters, StartChoice& choice, Columns& columns) const {
    characters = characters.substr(0, editScanPrefix_);
    std::size_t start = characters.size();
    // Where no edited occurrence can score within the threshold the steps only ready the column for the starts
    // before, whose fewest edits are then its sum less the unused bits', which match nothing and so add one each.
    for (; start > editedStarts_; --start) columns.advance(masks_.data() + maskOffset(characters[start - 1]));
    std::int64_t edits = columns.sum() - static_cast<std::int64_t>(unusedBits_);
    while (start-- > 0) {
        edits += columns.advance(masks_.data() + maskOffset(characters[start]));
        if (edits > mostEdits_) continue;
        const double cost = static_cast<double>(edits) + offsetCost(start);
        if (cost <= choice.bestCost) {
            choice.bestCost = cost;
            choice.best = BestStart{.edits = edits, .start = start};
        }
    }
}

std::optional<double> FuzzyPattern::scoreCharacters(std::u32string_view characters, Scratch& scratch) const {
    StartChoice choice = nearestExactOccurrence(characters);
    if (editedStarts_ == 0) return scoreOf(choice.best);
    if (blocks_ == 1) {
        OneBlockColumn column;
        weighEditedStarts(characters, choice, column);
    } else {
        BlockColumns columns(scratch, blocks_);
        weighEditedStarts(characters, choice, columns);
    }
    return scoreOf(choice.best);
}

std::optional<double> FuzzyPattern::scoreOf(const std::optional<BestStart>& best) const {
    if (!best) return std::nullopt;
    const double score = static_cast<double>(best->edits) / static_cast<double>(length_) + startPenalty(best->start);
    if (score > settings_.threshold) return std::nullopt;
    return score;
}

FuzzyPattern::StartChoice FuzzyPattern::nearestExactOccurrence(std::u32string_view characters) const {
    characters = characters.substr(0, exactScanPrefix_);
    StartChoice choice;
    for (auto start = characters.find(query_, editedStarts_); start != std::u32string_view::npos;
         start = characters.find(query_, start + 1)) {
        const double cost = offsetCost(start);
        if (cost < choice.bestCost) choice = {.bestCost = cost, .best = BestStart{.edits = 0, .start = start}};
        if (static_cast<double>(start) >= settings_.location) break;  // the later ones lie only farther
    }
    return choice;
}

std::vector<FuzzyMatch> FuzzyMatcher::rankedSearch(std::string_view query, std::span<const FuzzyText> texts) const {
    const FuzzyPattern pattern(query, settings_);
    FuzzyPattern::Scratch scratch;
    // Each key packs the score, whose bits order as the numbers do for scores of zero and more, above the length,
    // the words and the index, so that the sort orders one integer of sixteen bytes.
    std::vector<RankKey> keys;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (index + kPrefetchDistance < texts.size()) pattern.prefetch(texts[index + kPrefetchDistance]);
        const FuzzyText& text = texts[index];
        if (const auto score = pattern.score(text, scratch)) keys.push_back(rankKey(*score, text, index));
    }
    sortInIndexOrder(keys);
    std::vector<FuzzyMatch> ranked;
    ranked.reserve(keys.size());
    for (const RankKey key : keys) {
        ranked.push_back({.index = static_cast<std::size_t>(key & kIndexMask),
                          .score = std::bit_cast<double>(static_cast<std::uint64_t>(key >> kScoreShift))});
    }
    return ranked;
}

}  // namespace vell
