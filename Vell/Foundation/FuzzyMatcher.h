#pragma once

#include "Vell/Foundation/FuzzyText.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// How a fuzzy search scores, given by each caller. An occurrence of the query in a text is a substring of the text
// within some number of single-character edits (insertions, deletions, substitutions) of the query; its score is
// edits ÷ query length + |start − location| ÷ distance, the start counted in characters from 0. A text scores its
// best occurrence, a candidate its best text, and it matches when that is at most the threshold.
struct FuzzyMatchSettings {
    double location = 0;
    double distance = 100;
    double threshold = 0.5;
    bool isCaseSensitive = false;
};

// One candidate that matched: where it stands among the candidates searched, and its score, 0 for the query found
// exactly at the expected location and higher for worse.
struct FuzzyMatch {
    std::size_t index = 0;
    double score = 0;

    bool operator==(const FuzzyMatch&) const = default;
};

// A query made ready to score texts. Query and texts are compared as Unicode characters (ill-formed UTF-8 reads as
// U+FFFD), case-folded unless case matters; a query of any length is one pattern.
class FuzzyPattern {
    static constexpr std::size_t kAsciiCount = 128;

public:
    FuzzyPattern(std::string_view query, const FuzzyMatchSettings& settings);

    // Room for scoring one text, which a caller scoring many keeps to save allocations.
    struct Scratch {
        std::u32string characters;
        std::vector<std::uint64_t> positive;
        std::vector<std::uint64_t> negative;
    };

    // The text's score when it matches; none when it does not, and for an empty query, which matches nothing.
    std::optional<double> score(std::string_view text) const;
    std::optional<double> score(std::string_view text, Scratch& scratch) const;
    // The same for a text decoded and folded already, with this pattern's case rule.
    std::optional<double> score(const FuzzyText& text, Scratch& scratch) const;
    // Asks the processor to fetch the characters a score of the text reads, for a caller scoring texts one after
    // another: each text's characters lie apart, and the scan reads them from the end.
    void prefetch(const FuzzyText& text) const;

private:
    // The start of a text's best occurrence and its edits.
    struct BestStart {
        std::int64_t edits = 0;
        std::size_t start = 0;
    };
    // The best start of those weighed: the one of the fewest edits plus the start penalty in edits (the score times
    // the length, which divides nothing per character).
    struct StartChoice {
        double bestCost = std::numeric_limits<double>::infinity();
        std::optional<BestStart> best;
    };

    std::optional<double> scoreCharacters(std::u32string_view characters, Scratch& scratch) const;
    std::optional<double> scoreOf(const std::optional<BestStart>& best) const;
    // The exact occurrence nearest the location among the starts only an exact one scores within the threshold
    // from, the first of two as near.
    StartChoice nearestExactOccurrence(std::u32string_view characters) const;
    // Reads the text backwards, `columns.advance(masks)` taking the recurrence over one character (its masks
    // given), so that after a character the fewest edits are those of any occurrence starting there; weighs the
    // starts an occurrence with edits can score within the threshold from, of two as good the earlier. Of those,
    // only starts within the most edits the threshold allows are weighed: any other scores past the threshold, so
    // where one of them were best nothing would match.
    template <class Columns>
    void weighEditedStarts(std::u32string_view characters, StartChoice& choice, Columns& columns) const;
    // Whether the text can hold a match at all: one needs at least `fewestSameCharacters_` of the query's
    // characters in the text, so that the query's positions whose characters it lacks are at most the rest.
    bool mayMatch(const FuzzyText& text) const;
    double startPenalty(std::size_t start) const;
    // The start penalty in edits.
    double offsetCost(std::size_t start) const {
        return std::abs(static_cast<double>(start) - settings_.location) * editsPerOffset_;
    }
    // Where the character's match mask starts in `masks_`: a step's lookup, most often of an ASCII character.
    std::size_t maskOffset(char32_t character) const {
        return character < kAsciiCount ? character * blocks_ : otherMaskOffset(character);
    }
    [[gnu::noinline]] std::size_t otherMaskOffset(char32_t character) const;

    FuzzyMatchSettings settings_;
    // The start penalty in edits per character of offset (length ÷ distance; without a distance, the largest
    // number, as every offset but none is out of reach).
    double editsPerOffset_ = 0;
    // The starts an occurrence with edits can score within the threshold from are those before `editedStarts_`
    // (none when the threshold allows no edit): the edits are read from `editScanPrefix_`, the latest of them plus
    // the query's length and the most edits it allows, where such an occurrence can end at the latest. From the
    // later starts only an exact occurrence scores within the threshold, one that ends within `exactScanPrefix_`:
    // a plain search finds it.
    std::size_t editedStarts_ = 0;
    std::size_t editScanPrefix_ = 0;
    std::size_t exactScanPrefix_ = 0;
    std::size_t fewestSameCharacters_ = 0;
    std::int64_t mostEdits_ = 0;  // the most a match may have, its share of the length within the threshold
    std::u32string query_;
    // The query's characters by FuzzyText::characterBit: which bits they set, and how many of its positions hold a
    // character of each bit.
    std::uint64_t queryCharacterSet_ = 0;
    std::array<std::uint32_t, 64> positionsByCharacterBit_{};
    std::size_t length_ = 0;
    std::size_t blocks_ = 0;
    std::size_t unusedBits_ = 0;  // below the query's first position in the first block
    // One mask of `blocks_` words per ASCII character, then one per other character of the query, then one of
    // zeros for any character not in it. The query read backwards fills the masks' top bits, its last position at
    // the last block's top bit, so that a step reads the fewest edits' change from one fixed bit: the bits below
    // its first position match no character and add the same number of edits to every column, which leaves the
    // changes as they are. Texts are read from their end, so that each step ends at an occurrence's start.
    std::vector<std::uint64_t> masks_;
    std::vector<char32_t> otherCharacters_;  // sorted
};

// Fuzzy search over candidates that each offer one or more texts.
class FuzzyMatcher {
public:
    explicit FuzzyMatcher(FuzzyMatchSettings settings) : settings_(settings) {}

    const FuzzyMatchSettings& settings() const { return settings_; }

    // The candidates that match the query, in candidate order. `textsOf(candidate)` gives a candidate's searchable
    // texts, a range of FuzzyTexts made with the settings' case rule or of anything that converts to
    // std::string_view.
    template <std::ranges::input_range Candidates, class TextsOf>
    std::vector<FuzzyMatch> search(std::string_view query, const Candidates& candidates, TextsOf textsOf) const {
        const FuzzyPattern pattern(query, settings_);
        FuzzyPattern::Scratch scratch;
        std::vector<FuzzyMatch> matches;
        std::size_t index = 0;
        for (const auto& candidate : candidates) {
            std::optional<double> best;
            for (const auto& text : textsOf(candidate)) {
                const auto score = pattern.score(text, scratch);
                if (score && (!best || *score < *best)) best = score;
            }
            if (best) matches.push_back({.index = index, .score = *best});
            ++index;
        }
        return matches;
    }

    // The texts that match the query, best first: by score, and of equal scores the shorter text (in characters),
    // then the one of fewer words, so that an item's own name comes before longer texts that mention it; then in
    // their order.
    std::vector<FuzzyMatch> rankedSearch(std::string_view query, std::span<const FuzzyText> texts) const;

private:
    FuzzyMatchSettings settings_;
};

}  // namespace vell
