/*
 * Checks approximate text matching, where a score is the number of edits divided by the query's
 * length plus a penalty for starting away from the expected location, and lower is better.
 * Hand-worked tables fix the edges, the ranking and the order of results. A plain, slow version of
 * the rule, referenceScore, then serves as the yardstick for FuzzyPattern on tricky and random
 * texts under several settings. Texts are scored both as given and as a prepared FuzzyText, and
 * the two ways must agree. Random tests use fixed seeds, so a failure can be repeated.
 */
#include "Vell/Foundation/FuzzyMatcher.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vell::test {
namespace {

// The settings the menu-bar search uses.
const FuzzyMatchSettings kSearchSettings{.location = 0, .distance = 100, .threshold = 0.5, .isCaseSensitive = false};

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

TEST(FuzzyMatcherTest, MatchesAtTheEdges) {
    // Seventy characters are more than the 64 bits of a machine word, so this query cannot be held
    // in a single one.
    const std::string seventyLetters = repeated("abcdefghij", 7);
    std::string seventyWithATypo = seventyLetters;
    // Replaces one character of seventy, which costs 1/70 at start 0.
    seventyWithATypo[40] = 'x';
    // With distance 100, "clock" after 50 dashes scores 0/5 + 50/100 = 0.5, and a score equal to
    // the threshold still matches; after 51 dashes 0.51 does not. Edits count the same way: "wifi"
    // against "wxfy" needs two of four, 0.5, and passes, while "bat" against "bxy" needs two of
    // three, about 0.67, and fails.
    const struct {
        const char* name;
        std::string query;
        std::string text;
        std::optional<double> score;
    } cases[] = {
        {"exact at the start", "bat", "Battery", 0.0},
        {"exact and whole", "Clock", "Clock", 0.0},
        {"case never matters", "BATTERY", "battery 87%", 0.0},
        {"exact, starting at index 50", "clock", repeated("-", 50) + "clock", 0.5},
        {"exact, starting at index 51", "clock", repeated("-", 51) + "clock", std::nullopt},
        {"an earlier occurrence counts", "clock", "clock" + repeated("-", 60) + "clock", 0.0},
        {"one typo in a short query", "bat", "bxt", 1.0 / 3},
        {"two typos in a short query", "bat", "bxy", std::nullopt},
        {"two typos in four characters reach the threshold", "wifi", "wxfy", 0.5},
        {"a missing letter", "wifi", "wfi", 0.25},
        {"a query longer than the text by one", "clocks", "clock", 1.0 / 6},
        {"a query much longer than the text", "battery", "bat", std::nullopt},
        {"characters, not bytes, are edited", "é", "e", std::nullopt},
        {"non-ASCII case folds", "ÖLMÜHLE", "Ölmühle Café", 0.0},
        {"the start counts characters, not bytes", "clock", repeated("é", 50) + "clock", 0.5},
        {"a query past one machine word", seventyLetters, "(" + seventyLetters + ")", 0.01},
        {"a typo past one machine word", seventyLetters, seventyWithATypo, 1.0 / 70},
        {"ill-formed text reads as replacement characters", "ab", "\xff" "ab", 0.01},
        {"an empty query matches nothing", "", "Battery", std::nullopt},
        {"an empty text matches nothing", "bat", "", std::nullopt},
    };
    for (const auto& entry : cases) {
        const FuzzyPattern pattern(entry.query, kSearchSettings);
        const auto score = pattern.score(entry.text);
        FuzzyPattern::Scratch scratch;
        // The two overloads are compared exactly; only the comparison with the hand-worked number
        // below allows for rounding.
        EXPECT_EQ(pattern.score(FuzzyText(entry.text, false), scratch), score) << entry.name << " (folded once)";
        if (!entry.score) {
            EXPECT_EQ(score, std::nullopt) << entry.name;
            continue;
        }
        ASSERT_TRUE(score) << entry.name;
        EXPECT_NEAR(*score, *entry.score, 1e-12) << entry.name;
    }
}

TEST(FuzzyMatcherTest, CaseMattersWhenTheCallerSaysSo) {
    FuzzyMatchSettings settings = kSearchSettings;
    settings.isCaseSensitive = true;
    // The capital B now counts as one replaced character of three at start 0. Skipping the b and
    // starting at "at" would cost the same edit plus 0.01, so 1/3 stays the best.
    EXPECT_EQ(FuzzyPattern("bat", settings).score("Battery"), 1.0 / 3);
    EXPECT_EQ(FuzzyPattern("Bat", settings).score("Battery"), 0.0);
    FuzzyPattern::Scratch scratch;
    // The text is prepared with the same case rule as the pattern; a folded text would lose the
    // capital and score 0.
    EXPECT_EQ(FuzzyPattern("bat", settings).score(FuzzyText("Battery", true), scratch), 1.0 / 3);
}

TEST(FuzzyMatcherTest, AFoldedTextCountsItsWords) {
    // Words are runs of characters between white space, so "Wi-Fi" is one word and doubled or
    // outer spaces add none. Characters count everything, spaces included: the second-last text
    // has 2 + 4 + 2 + 5 + 1 = 14. Both a tab and a no-break space separate words.
    const struct {
        const char* text;
        std::size_t characters;
        std::size_t words;
    } cases[] = {
        {"", 0, 0}, {"Wi-Fi", 5, 1}, {"  Café  Météo ", 14, 2}, {"Wi-Fi: Connected\tto\u00a0Home", 24, 4},
    };
    for (const auto& entry : cases) {
        const FuzzyText text(entry.text, false);
        EXPECT_EQ(text.characters().size(), entry.characters) << entry.text;
        EXPECT_EQ(text.wordCount(), entry.words) << entry.text;
    }
}

// Keeps the order of the names, so an index into the result is also an index into the names.
std::vector<FuzzyText> folded(const std::vector<std::string>& names) {
    std::vector<FuzzyText> texts;
    for (const std::string& name : names) texts.emplace_back(name, false);
    return texts;
}

// The names in the order the search list shows them: lowest score first; of equal scores the shortest, then the one
// of fewest words, then list order.
std::vector<std::string> rankedNames(const std::vector<std::string>& names, std::string_view query) {
    const std::vector<FuzzyText> texts = folded(names);
    std::vector<std::string> ranked;
    for (const FuzzyMatch& match : FuzzyMatcher(kSearchSettings).rankedSearch(query, texts)) {
        // The index leads back to the name as it was written, not to its folded form.
        ranked.push_back(names[match.index]);
    }
    return ranked;
}

TEST(FuzzyMatcherTest, RanksAsTheSearchListReads) {
    using Names = std::vector<std::string>;
    // Scores decide first: for "battery" the three names get 0, 5/100 = 0.05 for the start at
    // index 5, and 1/7, about 0.14, for the typo. For "wifi" all four names score 1/4 because of
    // the hyphen, so their lengths 5, 20, 27 and 32 set the order. "Clock A B" and "Clock ABC" tie
    // on score and on nine characters, and two words come before three.
    const struct {
        const char* name;
        Names names;
        std::string query;
        Names expected;
    } cases[] = {
        {"exact at the start, exact further in, one typo at the start",
         {"Bxttery Saver", "Acme Battery", "Battery"}, "battery", {"Battery", "Acme Battery", "Bxttery Saver"}},
        {"nearer the start first", {"Sound", "Combat Timer", "Bat Monitor", "bt"}, "bat",
         {"Bat Monitor", "Combat Timer", "bt"}},
        {"case never matters", {"WI-FI", "Sound", "wi-fi"}, "Wi-Fi", {"WI-FI", "wi-fi"}},
        {"equal scores, lengths and words keep list order", {"Clock B", "Weather", "Clock A"}, "clock",
         {"Clock B", "Clock A"}},
        {"a long name matches only near its start",
         {repeated("x", 60) + " Dropbox", "Dropbox", "Dropbox Backup " + repeated("x", 60)}, "dropbox",
         {"Dropbox", "Dropbox Backup " + repeated("x", 60)}},
        {"non-ASCII names", {"Ölmühle", "Olmuhle", "Café Menu"}, "ölmühle", {"Ölmühle", "Olmuhle"}},
        {"nothing close", {"Bluetooth", "Sound"}, "zzz", {}},
        {"wifi: the bare name before the status texts",
         {"Wi-Fi: Connected to Home Network", "Wi-Fi status: strong signal", "Wi-Fi Hotspot nearby", "Wi-Fi"}, "wifi",
         {"Wi-Fi", "Wi-Fi Hotspot nearby", "Wi-Fi status: strong signal", "Wi-Fi: Connected to Home Network"}},
        {"café: the bare name first", {"Café Météo 1", "Café Météo forecast", "Café Météo", "Café Météo 22"}, "café",
         {"Café Météo", "Café Météo 1", "Café Météo 22", "Café Météo forecast"}},
        {"equal lengths: fewer words first", {"Clock A B", "Clock ABC"}, "clock", {"Clock ABC", "Clock A B"}},
        {"a better score first, however long", {"Bat", "Battery Level Monitor Extended"}, "batt",
         {"Battery Level Monitor Extended", "Bat"}},
    };
    for (const auto& entry : cases) EXPECT_EQ(rankedNames(entry.names, entry.query), entry.expected) << entry.name;
}

TEST(FuzzyMatcherTest, RankedSearchFindsWhatTheSearchFindsOnRandomNames) {
    std::mt19937 random(20261227);
    static constexpr std::array<std::string_view, 8> kWords{"wi", "fi", "café", "Météo", "clock", "bat", "-", " "};
    const auto randomName = [&] {
        std::string name;
        // Draws one to six pieces with a remainder instead of a standard distribution, whose
        // results may differ between libraries. With so few pieces equal names are likely, which
        // brings ties down to the index.
        for (std::size_t word = 0, count = 1 + random() % 6; word < count; ++word) name += kWords[random() % kWords.size()];
        return name;
    };
    const FuzzyMatcher matcher(kSearchSettings);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> names;
        for (int index = 0; index < 200; ++index) names.push_back(randomName());
        const std::vector<FuzzyText> texts = folded(names);
        // Only the first six pieces serve as queries, leaving out the lone hyphen and the lone
        // space.
        const std::string query(kWords[random() % 6]);
        std::vector<FuzzyMatch> expected =
            matcher.search(query, names, [](const std::string& name) { return std::array{std::string_view(name)}; });
        std::vector<FuzzyMatch> ranked = matcher.rankedSearch(query, texts);
        // Ends with the index, which differs for each match, so just one order of the matches
        // counts as sorted.
        const auto rankKey = [&](const FuzzyMatch& match) {
            return std::tuple(match.score, texts[match.index].characters().size(), texts[match.index].wordCount(),
                              match.index);
        };
        EXPECT_TRUE(std::ranges::is_sorted(ranked, {}, rankKey)) << query << " round " << round;
        // The ranking has been checked by now; sorting by index brings the matches into the
        // candidate order that search returns, so the two lists can be compared whole.
        std::ranges::sort(ranked, {}, &FuzzyMatch::index);
        EXPECT_EQ(ranked, expected) << query << " round " << round;
    }
}

TEST(FuzzyMatcherTest, ACandidateScoresItsBestTextAndResultsKeepCandidateOrder) {
    const std::vector<std::vector<std::string>> candidates{
        {"Display", "Brightness"},
        {"Sound"},
        {"xx Battery", "Battery"},
        {},
    };
    // The third candidate scores 0.03 by "xx Battery" and 0 by "Battery", and the better one
    // counts. The last candidate has no texts and so cannot match.
    const auto matches = FuzzyMatcher(kSearchSettings)
                             .search("battery", candidates,
                                     [](const std::vector<std::string>& texts) -> const auto& { return texts; });
    EXPECT_THAT(matches, testing::ElementsAre(FuzzyMatch{.index = 2, .score = 0}));
    // For "s" the first candidate scores 0.02 by "Display", where the letter is at index 2, and
    // 0.08 by "Brightness". "Sound" scores 0 yet comes second, because search does not sort by
    // score. One edit of a one-letter query costs 1, so the names without an s drop out.
    const auto some = FuzzyMatcher(kSearchSettings)
                          .search("s", candidates,
                                  [](const std::vector<std::string>& texts) -> const auto& { return texts; });
    EXPECT_THAT(some, testing::ElementsAre(FuzzyMatch{.index = 0, .score = 0.02}, FuzzyMatch{.index = 1, .score = 0}));
}

// The rule written out: for each start, the fewest edits of the query into a substring starting there, over the
// characters as the matcher compares them.
std::optional<double> referenceScore(const std::string& queryText, const std::string& textText,
                                     const FuzzyMatchSettings& settings = kSearchSettings) {
    const FuzzyText queryCharacters(queryText, settings.isCaseSensitive);
    const FuzzyText textCharacters(textText, settings.isCaseSensitive);
    const std::u32string_view query = queryCharacters.characters();
    const std::u32string_view text = textCharacters.characters();
    // Matches nothing by rule, and also keeps the division by m below from dividing by zero.
    if (query.empty()) return std::nullopt;
    const std::size_t m = query.size();
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t start = 0; start < text.size(); ++start) {
        // column[i]: edits of the query's first i characters into text[start, end), for the current end.
        std::vector<std::size_t> column(m + 1);
        std::vector<std::size_t> next(m + 1);
        // Before any text is read, matching the first i query characters means dropping all i of
        // them.
        for (std::size_t i = 0; i <= m; ++i) column[i] = i;
        // Starts at m, the cost of the empty substring, so a start can never cost more than one
        // whole query.
        std::size_t fewest = column[m];
        for (std::size_t end = start; end < text.size(); ++end) {
            // An empty piece of the query against the substring so far costs one insertion for
            // each text character.
            next[0] = end - start + 1;
            for (std::size_t i = 1; i <= m; ++i) {
                // The three choices are an extra text character, a query character the text lacks,
                // and a pair that matches for free or is replaced for one edit. For "bat" against
                // "bxt" the last entry of the column goes 3, 2, 2, 1, so one edit remains and the
                // score at start 0 is 1/3.
                next[i] = std::min({column[i] + 1, next[i - 1] + 1,
                                    column[i - 1] + (query[i - 1] == text[end] ? 0 : 1)});
            }
            std::swap(column, next);
            // The substring may end anywhere, so the minimum is taken over all ends and text after
            // the match costs nothing.
            fewest = std::min(fewest, column[m]);
        }
        // The penalty grows on both sides of the location. A distance of zero admits only a start
        // exactly there: any other gets an infinite penalty, which also avoids dividing by zero.
        const double offset = std::abs(static_cast<double>(start) - settings.location);
        const double penalty = settings.distance > 0 ? offset / settings.distance
                               : offset == 0           ? 0
                                                       : std::numeric_limits<double>::infinity();
        best = std::min(best, static_cast<double>(fewest) / static_cast<double>(m) + penalty);
    }
    // An empty text skips the loop and leaves best infinite, so it ends here as no match for any
    // finite threshold.
    if (best > settings.threshold) return std::nullopt;
    return best;
}

// The pattern scores the text, as given and folded once, as the rule written out does.
void expectScoresAsTheRule(const std::string& query, const std::string& text, const FuzzyMatchSettings& settings) {
    const auto expected = referenceScore(query, text, settings);
    const FuzzyPattern pattern(query, settings);
    const auto score = pattern.score(text);
    FuzzyPattern::Scratch scratch;
    EXPECT_EQ(pattern.score(FuzzyText(text, settings.isCaseSensitive), scratch), score)
        << query << " in " << text << " (folded once)";
    // Stops this helper before either optional is read when only one of them has a value. It
    // returns from the helper alone, so the caller goes on with its next case.
    ASSERT_EQ(score.has_value(), expected.has_value()) << query << " in " << text << ", threshold " << settings.threshold;
    // The matcher may add up the same fractions in another order, so the last bits may differ.
    if (score) EXPECT_NEAR(*score, *expected, 1e-12) << query << " in " << text;
}

// The settings the matcher is checked with: the search list's, and others that move the window a match can lie in.
const std::array<FuzzyMatchSettings, 5> kCheckedSettings{
    kSearchSettings, FuzzyMatchSettings{.location = 12, .distance = 10, .threshold = 0.8},
    FuzzyMatchSettings{.location = 3, .distance = 0, .threshold = 0.3},
    FuzzyMatchSettings{.location = 0, .distance = 1000, .threshold = 1.5},
    FuzzyMatchSettings{.location = 0, .distance = 100, .threshold = 0.5, .isCaseSensitive = true}};

// Names and queries where a scan most easily goes wrong: characters past ASCII and their cases, repeated letters,
// a query longer than the name, queries of one block of 64 positions and of just over one, occurrences at the last
// start an edited one scores within the threshold from and just past it.
TEST(FuzzyMatcherTest, AgreesWithTheRuleWrittenOutOnTrickyNames) {
    // Exactly 64 characters fill one block, and the z added below makes a query that needs a
    // second block for a single position.
    const std::string sixtyFour = repeated("abcdefgh", 8);
    std::string sixtyFourWithATypo = sixtyFour;
    // Changes the last position of the block; the 65-character text below has its first position
    // changed instead.
    sixtyFourWithATypo[63] = 'x';
    const std::string sixtyFive = sixtyFour + "z";
    std::string sixtyFiveWithATypo = sixtyFive;
    sixtyFiveWithATypo[0] = 'x';
    // No scores are listed, since the reference works them out for each setting. The dash rows sit
    // at the limits of the search list's setting: "bxt" after 16 dashes scores 1/3 + 0.16, about
    // 0.493, and matches, but after 17 about 0.503 and does not, while an exact "bat" reaches as
    // far as index 50.
    const struct {
        std::string query;
        std::string text;
    } cases[] = {
        {"météo", "Café Météo"},
        {"cafe", "Café Météo"},
        {"ÖLMÜHLE", "Ölmühle Wetter"},
        {"olmuhle", "Ölmühle Wetter"},
        {"本語入", "日本語入力"},
        {"日本x", "日本語入力 12"},
        {"МОСКВА", "Москва Время"},
        {"straße", "STRASSE"},
        {"ẞ", "ß"},
        {"señal ñ", "Señal Ñandú 3"},
        {"aaaa", "aaaaaaab"},
        {"abab", "babababa"},
        {"issi", "mississippi"},
        {"aab", "abaabaab"},
        {"battery", "bat"},
        {"clocks", "clock"},
        {"wifi!", "wifi"},
        {"bat", repeated("-", 16) + "bxt"},
        {"bat", repeated("-", 17) + "bxt"},
        {"bat", repeated("-", 17) + "bat"},
        {"bat", repeated("-", 50) + "bat"},
        {"bat", repeated("-", 51) + "bat"},
        {"status of the backgruond synchronisation",
         "Status of the background synchronisation service 15 for the shared team workspace"},
        {sixtyFour, sixtyFour},
        {sixtyFour, "--" + sixtyFourWithATypo},
        {sixtyFour, sixtyFour.substr(0, 40)},
        {sixtyFive, sixtyFiveWithATypo + sixtyFive},
        {sixtyFive, "é" + sixtyFour},
        {repeated("a", 65), repeated("a", 100)},
    };
    // The settings change which rows match at all. At threshold 1.5 with location 0, every text
    // that is not empty matches, because replacing the whole query at start 0 costs no more than
    // 1.
    for (const FuzzyMatchSettings& settings : kCheckedSettings) {
        for (const auto& entry : cases) expectScoresAsTheRule(entry.query, entry.text, settings);
    }
}

// A text of `length` characters drawn from the alphabet.
std::string randomText(std::mt19937& random, std::string_view alphabet, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
}

TEST(FuzzyMatcherTest, AgreesWithTheRuleWrittenOutOnRandomTexts) {
    std::mt19937 random(20261219);
    // The namespace is needed in the call: the lambda has the same name and would otherwise hide
    // the function.
    const auto randomText = [&](std::size_t length) { return test::randomText(random, "abc", length); };
    for (int round = 0; round < 120; ++round) {
        // Lengths from 1 to 80 give queries on both sides of the 64-position block.
        const std::string query = randomText(1 + random() % 80);
        std::string text = randomText(random() % 90);
        // Half the texts hold the query with a few changes, so that matches come up beside misses.
        if (round % 2 == 0) {
            std::string near = query;
            // The letter d is not in the alphabet, so a changed position cannot match the random
            // text by chance. The same position may be hit twice, so there are one to three
            // changes.
            for (int change = 0; change < 3 && !near.empty(); ++change) near[random() % near.size()] = 'd';
            // Inserts at index 40 at the latest, which keeps many of the matches near the start.
            // The added 1 allows the very end and keeps the divisor from being zero for an empty
            // text.
            text.insert(random() % (std::min<std::size_t>(text.size(), 40) + 1), near);
        }
        // Five settings against an alternation of two: the cycle of ten rounds gives each setting
        // both kinds of text.
        const FuzzyMatchSettings& settings =
            kCheckedSettings[static_cast<std::size_t>(round) % kCheckedSettings.size()];
        expectScoresAsTheRule(query, text, settings);
    }
}

// Where the threshold allows no edit (a query of one character at the search list's threshold, of a few at a lower
// one), the score comes from the exact occurrence nearest the location, on either side of it.
TEST(FuzzyMatcherTest, AQueryThatAllowsNoEditAgreesWithTheRuleWrittenOut) {
    std::mt19937 random(20261228);
    const auto randomText = [&](std::size_t length) { return test::randomText(random, "abcd", length); };
    // The location 7.5 lies between two starts, so none is free of a penalty and indexes 7 and 8
    // are equally near.
    static const std::array<FuzzyMatchSettings, 4> kSettings{
        kSearchSettings, FuzzyMatchSettings{.location = 12, .distance = 10, .threshold = 0.3},
        FuzzyMatchSettings{.location = 3, .distance = 0, .threshold = 0.3},
        FuzzyMatchSettings{.location = 7.5, .distance = 1000, .threshold = 0.2}};
    for (int round = 0; round < 400; ++round) {
        const FuzzyMatchSettings& settings = kSettings[static_cast<std::size_t>(round) % kSettings.size()];
        // One edit costs 1 divided by the query's length. At thresholds 0.3 and 0.2 three
        // characters are still short enough, as 1/3 is above both; at 0.5 only one character is,
        // since an edit in two costs exactly 0.5 and would be allowed.
        const std::size_t longestExact = settings.threshold < 0.5 ? 3 : 1;
        const std::string query = randomText(1 + random() % longestExact);
        // Lengths run from 0 to 39, so empty texts and texts that end before the location come up
        // too.
        const std::string text = randomText(random() % 40);
        const auto expected = referenceScore(query, text, settings);
        const auto score = FuzzyPattern(query, settings).score(text);
        ASSERT_EQ(score.has_value(), expected.has_value()) << query << " in " << text;
        if (score) {
            EXPECT_NEAR(*score, *expected, 1e-12) << query << " in " << text;
        }
    }
}

}  // namespace
}  // namespace vell::test
