#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Vell/Foundation/FuzzyMatcher.h"
#include "Vell/UI/Settings/SearchEntry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The results of one pane: its entries in rank order.
struct SearchGroup {
    SettingsNavigationIdentifier pane;
    std::vector<SearchEntry> entries;
};

// The settings window's search: the query as typed and its results, grouped by pane. Each entry is searched by
// its localized title (and its English one where they differ), its keywords and its localized description, read
// once when the model is made; a title match counts 0.4 of the matcher's score, a keyword match 0.7 of it and a
// description match all of it (0.001 for a perfect one, so that it follows perfect titles and keywords). Main
// thread only.
class SearchModel {
public:
    static constexpr FuzzyMatchSettings kFuzzyMatchSettings{
        .location = 0, .distance = 100, .threshold = 0.5, .isCaseSensitive = false};

    // Over the whole index, in the preferred language.
    SearchModel();
    explicit SearchModel(const std::vector<SearchEntry>& entries);
    SearchModel(const SearchModel&) = delete;
    SearchModel& operator=(const SearchModel&) = delete;

    // Observers hear only of changes, but every assignment, of the same text too, runs `updateResults`.
    const Observable<std::string>& searchText() const { return searchText_; }
    void setSearchText(std::string text);
    // Whether the query is empty once blanks and line breaks at either end are dropped.
    bool isQueryBlank() const;
    // Observers hear of every run of `updateResults`.
    const Observable<std::vector<SearchGroup>>& displayedGroups() const { return displayedGroups_; }

    // The results of the query without blanks and line breaks at either end: none for an empty one, else the
    // ranked entries grouped by pane, the panes in the order of their best entries. Inner blanks and punctuation
    // stay part of the query.
    void updateResults();
    // The entries that match the query, best first, equal scores in index order; no limit. The query is one
    // pattern of any length: one too long for any text to hold within the threshold matches nothing.
    std::vector<SearchEntry> rankedEntries(std::string_view query) const;

private:
    struct WeightedText {
        std::string value;
        double weight;
    };
    struct SearchItem {
        SearchEntry entry;
        std::vector<WeightedText> properties;
    };

    static SearchItem makeItem(const SearchEntry& entry);
    static double weightedScore(double score, double weight);

    Observable<std::string> searchText_{std::string()};
    Observable<std::vector<SearchGroup>> displayedGroups_{{}, Notify::always};
    const FuzzyMatcher fuse_{kFuzzyMatchSettings};
    std::vector<SearchItem> searchItems_;
    // The most characters of any searched text.
    std::size_t longestText_ = 0;
};

}  // namespace vell
