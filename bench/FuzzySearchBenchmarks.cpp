// One keystroke's full search of the menu-bar item names, by the fuzzy matcher with the search list's settings over
// the names decoded and folded once, as the search list keeps them, ranked best first; and, in the same run, by
// edlib's infix edit distance over the same names and queries, keeping the names within half the query's length in
// edits as the matcher's threshold does.

#include "Vell/Foundation/FuzzyMatcher.h"

#include <benchmark/benchmark.h>
#include <edlib.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Application names, readings like "Battery 87%", UUID-like texts, names past 50 characters and non-ASCII ones.
std::vector<std::string> generatedItemNames(int count) {
    static constexpr std::array<std::string_view, 16> kApplications{
        "Dropbox",     "Slack",          "Spotify",    "Docker Desktop", "Google Drive",  "Time Machine",
        "Bluetooth",   "Control Centre", "Wi-Fi",      "Sound",          "Clock",         "Focus",
        "Now Playing", "Screen Mirroring", "Display", "Keyboard Brightness"};
    static constexpr std::array<std::string_view, 6> kReadings{"Battery", "CPU", "Memory", "Disk", "Fan", "Upload"};
    static constexpr std::array<std::string_view, 5> kNonAscii{"Café Météo", "Ölmühle Wetter", "日本語入力",
                                                               "Москва Время", "Señal Ñandú"};
    // The fixed seed makes each call with the same count give the same names within a build, so
    // both matchers search equal lists although each list is generated separately.
    std::mt19937 random(20261219);
    const auto hex = [&](int digits) {
        std::string text;
        for (int i = 0; i < digits; ++i) text += "0123456789ABCDEF"[random() % 16];
        return text;
    };
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Each kind of name gets every fifth index, so the tables are stepped by n / 5: index 85
        // gives 17, which wraps to 1 and makes "Slack 85". Stepping by n itself would leave the
        // last kind on one entry, as n % 5 is 4 for all of its indices.
        const auto n = static_cast<std::size_t>(i);
        switch (i % 5) {
        case 0: names.push_back(std::string(kApplications[n / 5 % kApplications.size()]) + " " + std::to_string(i));
            break;
        // Six readings with a hundred values give at most 600 different texts, so the larger lists
        // hold duplicates: of 10,000 names 2,000 are readings.
        case 1: names.push_back(std::string(kReadings[n / 5 % kReadings.size()]) + " " +
                                std::to_string(random() % 100) + "%");
            break;
        case 2: names.push_back(hex(8) + "-" + hex(4) + "-" + hex(4) + "-" + hex(4) + "-" + hex(12)); break;
        case 3: names.push_back("Status of the background synchronisation service " + std::to_string(i) +
                                " for the shared team workspace");
            break;
        default: names.push_back(std::string(kNonAscii[n / 5 % kNonAscii.size()]) + " " + std::to_string(i)); break;
        }
    }
    return names;
}

const std::vector<vell::FuzzyText>& foldedItemNames(int count) {
    // Kept for the life of the process, so that the library's repeated calls of a benchmark, and
    // other queries over the same count, don't prepare the names again. A std::map leaves
    // references to its values valid when further counts are added.
    static std::map<int, std::vector<vell::FuzzyText>> byCount;
    auto [found, inserted] = byCount.try_emplace(count);
    if (inserted) {
        for (const std::string& name : generatedItemNames(count)) found->second.emplace_back(name, false);
    }
    return found->second;
}

const std::vector<std::string>& itemNames(int count) {
    static std::map<int, std::vector<std::string>> byCount;
    auto [found, inserted] = byCount.try_emplace(count);
    if (inserted) found->second = generatedItemNames(count);
    return found->second;
}

// Queries as typed, by length; the longest, with a typo, is drawn from the names past 50 characters.
std::string_view query(int length) {
    switch (length) {
    case 1: return "d";
    case 3: return "bat";
    case 5: return "clock";
    case 8: return "dropbox ";
    // This text is 40 characters long, and any length not listed above gets it too. The length
    // passed must match the text, because the edlib benchmark derives its edit limit and its
    // scores from that number.
    default: return "status of the backgruond synchronisation";
    }
}

// The names and the matcher are ready before the timed loop, so an iteration covers the ranked
// search and the release of its result. The counter reports the matches of the last iteration.
void BM_FuzzyKeystrokeVell(benchmark::State& state, int count, int queryLength) {
    const std::vector<vell::FuzzyText>& names = foldedItemNames(count);
    const vell::FuzzyMatcher matcher({.location = 0, .distance = 100, .threshold = 0.5, .isCaseSensitive = false});
    std::size_t matches = 0;
    for (auto _ : state) {
        const auto found = matcher.rankedSearch(query(queryLength), names);
        matches = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FuzzyKeystrokeEdlib(benchmark::State& state, int count, int queryLength) {
    const std::vector<std::string>& names = itemNames(count);
    const std::string_view typed = query(queryLength);
    // Integer division gives 0, 1, 2, 4 and 20 edits for the lengths 1, 3, 5, 8 and 40. These
    // names are not folded, so case counts: "d" with no edits allowed finds "Sound" but not
    // "Dropbox".
    const int mostEdits = queryLength / 2;
    const EdlibAlignConfig config = edlibNewAlignConfig(mostEdits, EDLIB_MODE_HW, EDLIB_TASK_DISTANCE, nullptr, 0);
    std::size_t matches = 0;
    for (auto _ : state) {
        std::vector<std::pair<std::size_t, double>> found;
        for (std::size_t index = 0; index < names.size(); ++index) {
            const std::string& name = names[index];
            EdlibAlignResult result = edlibAlign(typed.data(), static_cast<int>(typed.size()), name.data(),
                                                 static_cast<int>(name.size()), config);
            // Edlib reports a distance of -1 when the limit is exceeded, which drops the name
            // here. The long query needs at most three edits against a "Status of the background"
            // name, one for the capital and two for the swapped letters, and so scores at most 3 /
            // 40 = 0.075.
            if (result.status == EDLIB_STATUS_OK && result.editDistance >= 0) {
                found.emplace_back(index, static_cast<double>(result.editDistance) / queryLength);
            }
            // Edlib allocates arrays inside a result, so each one is freed, whether its name was
            // kept or not.
            edlibFreeAlignResult(result);
        }
        matches = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["matches"] = static_cast<double>(matches);
    // Counts every name in the list as an item, matched or not, so the rate reads as names
    // searched per second and compares across list sizes.
    state.SetItemsProcessed(state.iterations() * count);
}

// Named "BM_FuzzyKeystroke/query<length>/<names>/<matcher>", so that each matcher's figure sits beside its peer's.
const bool kRegistered = [] {
    // Runs while the program's statics are initialised, so the benchmarks are registered before
    // main starts. Five lengths, three counts and two matchers make 30 of them, such as
    // "BM_FuzzyKeystroke/query3/1000/edlib".
    for (const int queryLength : {1, 3, 5, 8, 40}) {
        for (const int count : {1'000, 10'000, 100'000}) {
            const std::string name =
                "BM_FuzzyKeystroke/query" + std::to_string(queryLength) + "/" + std::to_string(count) + "/";
            benchmark::RegisterBenchmark((name + "vell").c_str(), BM_FuzzyKeystrokeVell, count, queryLength)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((name + "edlib").c_str(), BM_FuzzyKeystrokeEdlib, count, queryLength)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace
