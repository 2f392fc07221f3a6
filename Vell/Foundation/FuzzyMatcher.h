#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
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
public:
    FuzzyPattern(std::string_view query, const FuzzyMatchSettings& settings);

    // Room for scoring one text, which a caller scoring many keeps to save allocations.
    struct Scratch {
        std::vector<char32_t> characters;
        std::vector<std::uint64_t> positive;
        std::vector<std::uint64_t> negative;
    };

    // The text's score when it matches; none when it does not, and for an empty query, which matches nothing.
    std::optional<double> score(std::string_view text) const;
    std::optional<double> score(std::string_view text, Scratch& scratch) const;

private:
    void decode(std::string_view text, std::vector<char32_t>& characters) const;
    double startPenalty(std::size_t start) const;
    // Where the character's match mask starts in `masks_`.
    std::size_t maskOffset(char32_t character) const;

    FuzzyMatchSettings settings_;
    std::size_t length_ = 0;
    std::size_t blocks_ = 0;
    // One mask of `blocks_` words per ASCII character, then one per other character of the query, then one of
    // zeros for any character not in it. Bit i of block b is set where the query read backwards has the character
    // at position 64 b + i: texts are read from their end, so that each step ends at an occurrence's start.
    std::vector<std::uint64_t> masks_;
    std::vector<char32_t> otherCharacters_;  // sorted
};

// Fuzzy search over candidates that each offer one or more texts.
class FuzzyMatcher {
public:
    explicit FuzzyMatcher(FuzzyMatchSettings settings) : settings_(settings) {}

    const FuzzyMatchSettings& settings() const { return settings_; }

    // The candidates that match the query, in candidate order. `textsOf(candidate)` gives a candidate's searchable
    // texts, a range of anything that converts to std::string_view.
    template <std::ranges::input_range Candidates, class TextsOf>
    std::vector<FuzzyMatch> search(std::string_view query, const Candidates& candidates, TextsOf textsOf) const {
        const FuzzyPattern pattern(query, settings_);
        FuzzyPattern::Scratch scratch;
        std::vector<FuzzyMatch> matches;
        std::size_t index = 0;
        for (const auto& candidate : candidates) {
            std::optional<double> best;
            for (const auto& text : textsOf(candidate)) {
                const auto score = pattern.score(std::string_view(text), scratch);
                if (score && (!best || *score < *best)) best = score;
            }
            if (best) matches.push_back({.index = index, .score = *best});
            ++index;
        }
        return matches;
    }

private:
    FuzzyMatchSettings settings_;
};

}  // namespace vell
