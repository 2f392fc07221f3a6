// What planning the moves of a layout apply costs: the solver's move planner over a bar of 25, 200 and 2,000
// uids that a random rearrangement has scattered across the three sections (a tenth of them unestablished, the two
// dividers never anchors), and the longest common subsequence of the same two orders by the Diff Template
// Library in the same run. Each planner run reports the plan's length beside n minus the library's LCS length
// (from its exact edit distance), which must be equal.
#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"

#include <benchmark/benchmark.h>
#include <dtl/dtl.hpp>

#include <array>
#include <map>
#include <random>

namespace vell {
namespace {

using namespace LayoutSolver;

// A wanted order of the bar, its sections and the order a random rearrangement left the items in.
struct RearrangedBar {
    std::vector<std::string> current;
    std::vector<std::string> desired;
    SectionByUID sections;
    UIDSet anchorExcluded;
    UIDSet unestablished;
};

RearrangedBar rearrangedBar(std::int64_t count) {
    static const std::array<std::string, 3> kSectionKeys = {"visible", "hidden", "alwaysHidden"};
    const std::array<std::string, 2> dividers = {"com.dravik.Vell:Vell.ControlItem.Hidden",
                                                 "com.dravik.Vell:Vell.ControlItem.AlwaysHidden"};
    std::mt19937 random(2'000);
    std::uniform_int_distribution<std::size_t> sectionOf(0, 2);
    std::bernoulli_distribution tenth(0.1);
    RearrangedBar bar;
    std::array<std::vector<std::string>, 3> bySection;
    for (std::int64_t index = 0; index < count - 2; ++index) {
        const std::string uid = "com.example.app" + std::to_string(index) + ":Item";
        const std::size_t section = sectionOf(random);
        bySection[section].push_back(uid);
        bar.sections[uid] = kSectionKeys[section];
        if (tenth(random)) bar.unestablished.insert(uid);
    }
    for (std::size_t section = 0; section < bySection.size(); ++section) {
        if (section > 0) {
            bar.desired.push_back(dividers[section - 1]);
            bar.sections[dividers[section - 1]] = kSectionKeys[section];
            bar.anchorExcluded.insert(dividers[section - 1]);
        }
        bar.desired.insert(bar.desired.end(), bySection[section].begin(), bySection[section].end());
    }
    bar.current = bar.desired;
    std::ranges::shuffle(bar.current, random);
    return bar;
}

const RearrangedBar& barOf(std::int64_t count) {
    static std::map<std::int64_t, RearrangedBar> bars;
    auto found = bars.find(count);
    if (found == bars.end()) found = bars.emplace(count, rearrangedBar(count)).first;
    return found->second;
}

// The library's common subsequence as it builds it. Past two million edit-path coordinates (a shuffled bar of
// 2,000) it gives up on the path and continues piece by piece, which can fall short of the longest.
std::size_t dtlLcsLength(const RearrangedBar& bar) {
    dtl::Diff<std::string> diff(bar.current, bar.desired);
    diff.compose();
    return diff.getLcsVec().size();
}

// The longest common subsequence's length from the library's edit distance (m + n − 2L), which it finds exactly:
// computing the distance alone keeps no path and so meets no cap.
std::size_t dtlExactLcsLength(const RearrangedBar& bar) {
    dtl::Diff<std::string> diff(bar.current, bar.desired);
    diff.onOnlyEditDistance();
    diff.compose();
    const auto lengths = static_cast<long long>(bar.current.size() + bar.desired.size());
    return static_cast<std::size_t>((lengths - diff.getEditDistance()) / 2);
}

void BM_PlanLCSMoves(benchmark::State& state) {
    const RearrangedBar& bar = barOf(state.range(0));
    std::size_t moves = 0;
    for (auto _ : state) {
        const auto plan = planLCSMoves(bar.current, bar.desired, bar.sections, bar.anchorExcluded, bar.unestablished);
        moves = plan.size();
        benchmark::DoNotOptimize(plan.data());
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["nMinusLcs"] = static_cast<double>(bar.current.size() - dtlExactLcsLength(bar));
}
BENCHMARK(BM_PlanLCSMoves)->Arg(25)->Arg(200)->Arg(2'000)->Unit(benchmark::kMicrosecond);

void BM_DtlLcs(benchmark::State& state) {
    const RearrangedBar& bar = barOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(dtlLcsLength(bar));
}
BENCHMARK(BM_DtlLcs)->Arg(25)->Arg(200)->Arg(2'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vell
