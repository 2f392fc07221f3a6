#include "Vell/UI/Settings/SearchModel.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace vell {

namespace {

constexpr double kTitleWeight = 0.6;
constexpr double kKeywordsWeight = 0.3;
constexpr double kDescriptionWeight = 1.0;
// What a perfect match of a text that keeps its whole score counts, so that it ranks after perfect weighted ones.
constexpr double kPerfectUnweightedScore = 0.001;

// Characters as the matcher reads them: a byte that is no well-formed character counts as one.
std::size_t characterCount(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int64_t>(text.size());
    std::size_t count = 0;
    for (std::int64_t offset = 0; offset < size; ++count) {
        UChar32 character = 0;
        U8_NEXT(bytes, offset, size, character);
    }
    return count;
}

// The text without white space and line breaks at either end. (A text past 2 GiB, which no field holds, is
// trimmed within its first 2 GiB.)
std::string_view trimmedQuery(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t start = 0;
    auto end = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    while (start < end) {
        std::int32_t next = start;
        UChar32 character = 0;
        U8_NEXT(bytes, next, end, character);
        if (character < 0 || !u_isUWhiteSpace(character)) break;
        start = next;
    }
    while (end > start) {
        std::int32_t previous = end;
        UChar32 character = 0;
        U8_PREV(bytes, start, previous, character);
        if (character < 0 || !u_isUWhiteSpace(character)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string joinedKeywords(const std::vector<std::string>& keywords) {
    std::string joined;
    for (const std::string& keyword : keywords) {
        if (!joined.empty()) joined += ' ';
        joined += keyword;
    }
    return joined;
}

}  // namespace

SearchModel::SearchModel() : SearchModel(SearchEntry::allEntries()) {}

SearchModel::SearchModel(const std::vector<SearchEntry>& entries) {
    requireMainActor();
    searchItems_.reserve(entries.size());
    for (const SearchEntry& entry : entries) {
        searchItems_.push_back(makeItem(entry));
        for (const WeightedText& text : searchItems_.back().properties) {
            longestText_ = std::max(longestText_, characterCount(text.value));
        }
    }
}

SearchModel::SearchItem SearchModel::makeItem(const SearchEntry& entry) {
    SearchItem item{.entry = entry, .properties = {}};
    std::string title = localized(entry.titleText);
    const bool translated = title != entry.titleText;
    item.properties.push_back({std::move(title), kTitleWeight});
    if (translated) item.properties.push_back({entry.titleText, kTitleWeight});
    if (!entry.keywords.empty()) item.properties.push_back({joinedKeywords(entry.keywords), kKeywordsWeight});
    if (entry.descriptionText) item.properties.push_back({localized(*entry.descriptionText), kDescriptionWeight});
    return item;
}

double SearchModel::weightedScore(double score, double weight) {
    if (weight == 1 || weight == 0) return score == 0 ? kPerfectUnweightedScore : score;
    return score * (1 - weight);
}

void SearchModel::setSearchText(std::string text) {
    requireMainActor();
    searchText_.set(std::move(text));
    updateResults();
}

std::vector<SearchEntry> SearchModel::rankedEntries(std::string_view query) const {
    requireMainActor();
    // A match has at least as many edits as the query has characters beyond the text's, and at most half the
    // query's length, so a query over twice the longest text matches nothing; the pattern is not even made.
    if (characterCount(query) > 2 * longestText_) return {};
    const FuzzyPattern pattern(query, fuse_.settings());
    FuzzyPattern::Scratch scratch;
    std::vector<std::pair<const SearchItem*, double>> scored;
    for (const SearchItem& item : searchItems_) {
        std::optional<double> best;
        for (const WeightedText& text : item.properties) {
            const auto score = pattern.score(text.value, scratch);
            if (!score) continue;
            const double weighted = weightedScore(*score, text.weight);
            if (!best || weighted < *best) best = weighted;
        }
        if (best) scored.emplace_back(&item, *best);
    }
    std::ranges::stable_sort(scored, {}, &std::pair<const SearchItem*, double>::second);
    std::vector<SearchEntry> entries;
    entries.reserve(scored.size());
    for (const auto& [item, score] : scored) entries.push_back(item->entry);
    return entries;
}

bool SearchModel::isQueryBlank() const { return trimmedQuery(searchText_.get()).empty(); }

void SearchModel::updateResults() {
    requireMainActor();
    const std::string text = searchText_.get();
    const std::string_view query = trimmedQuery(text);
    std::vector<SearchGroup> groups;
    if (!query.empty()) {
        for (SearchEntry& entry : rankedEntries(query)) {
            const auto group = std::ranges::find(groups, entry.pane, &SearchGroup::pane);
            if (group == groups.end()) {
                groups.push_back({.pane = entry.pane, .entries = {std::move(entry)}});
            } else {
                group->entries.push_back(std::move(entry));
            }
        }
    }
    displayedGroups_.set(std::move(groups));
}

}  // namespace vell
