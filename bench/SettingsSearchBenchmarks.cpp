// The settings search: making its model once, and one keystroke (an assignment of the query up to its new groups)
// for queries of 1, 3, 7 and 12 characters; beside it, in the same run, TRE's approximate matching of the same
// queries over the same texts, at most half the query's length in errors, the query compiled once per keystroke
// as the model makes its pattern.

#include "Platform/Concurrency/RunLoop.h"
#include "Vell/UI/Settings/SearchModel.h"

#include <benchmark/benchmark.h>
#include <tre/tre.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The loop the model's main-thread checks look for.
vell::RunLoop& settingsSearchLoop() {
    static vell::RunLoop* const loop = [] {
        auto* made = new vell::RunLoop;
        made->makeMain();
        return made;
    }();
    return *loop;
}

// Typed as a person looks for a setting, the longest with a typo.
std::string_view settingsQuery(int length) {
    switch (length) {
    case 1: return "h";
    case 3: return "zen";
    case 7: return "rehide ";
    default: return "toltip delay";
    }
}

// The texts the model searches: each entry's title, its keywords joined by blanks and its description.
std::vector<std::string> settingsSearchTexts() {
    std::vector<std::string> texts;
    for (const vell::SearchEntry& entry : vell::SearchEntry::allEntries()) {
        texts.push_back(entry.titleText);
        std::string keywords;
        for (const std::string& keyword : entry.keywords) keywords += (keywords.empty() ? "" : " ") + keyword;
        texts.push_back(keywords);
        if (entry.descriptionText) texts.push_back(*entry.descriptionText);
    }
    return texts;
}

void BM_SettingsSearchModelCreation(benchmark::State& state) {
    settingsSearchLoop();
    for (auto _ : state) {
        vell::SearchModel model;
        benchmark::DoNotOptimize(&model);
    }
}

void BM_SettingsSearchKeystrokeVell(benchmark::State& state, int queryLength) {
    settingsSearchLoop();
    vell::SearchModel model;
    const std::string query(settingsQuery(queryLength));
    std::size_t groups = 0;
    for (auto _ : state) {
        model.setSearchText(query);
        groups = model.displayedGroups().get().size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = static_cast<double>(groups);
}

void BM_SettingsSearchKeystrokeTre(benchmark::State& state, int queryLength) {
    const std::vector<std::string> texts = settingsSearchTexts();
    const std::string query(settingsQuery(queryLength));
    regaparams_t params;
    tre_regaparams_default(&params);
    params.max_cost = queryLength / 2;
    std::size_t matches = 0;
    for (auto _ : state) {
        regex_t pattern;
        tre_regcomp(&pattern, query.c_str(), REG_LITERAL | REG_ICASE | REG_NOSUB);
        matches = 0;
        for (const std::string& text : texts) {
            regamatch_t match{};
            matches += tre_regaexec(&pattern, text.c_str(), &match, params, 0) == REG_OK;
        }
        tre_regfree(&pattern);
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
}

// Named "BM_SettingsSearchKeystroke/query<length>/<matcher>", each figure beside its peer's.
const bool kSettingsSearchRegistered = [] {
    benchmark::RegisterBenchmark("BM_SettingsSearchModelCreation", BM_SettingsSearchModelCreation)
        ->Unit(benchmark::kMicrosecond);
    for (const int queryLength : {1, 3, 7, 12}) {
        const std::string name = "BM_SettingsSearchKeystroke/query" + std::to_string(queryLength) + "/";
        benchmark::RegisterBenchmark((name + "vell").c_str(), BM_SettingsSearchKeystrokeVell, queryLength)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "tre").c_str(), BM_SettingsSearchKeystrokeTre, queryLength)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
