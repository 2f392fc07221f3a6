#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Foundation/Defaults.h"
#include "bench/Items/MenuBarScene.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"

#include <benchmark/benchmark.h>

namespace vell::bench {
namespace {

// One reading of the live items with their source processes, as the item manager makes it.
void enumerationPass(MenuBarItemReader& reader) {
    auto snapshot = finishOnMain(reader.getMenuBarItems(std::nullopt, MenuBarWindowListOption::activeSpace, true));
    benchmark::DoNotOptimize(snapshot.items.data());
}

// Each iteration makes one pass and then the raw calls alone, so a noisy machine slows both alike. The reported
// time is the pass's; the counters put its calls beside the minimum (the raw calls' count) and its time beside
// the raw calls'.
void BM_EnumerationPass(benchmark::State& state) {
    MenuBarScene scene(static_cast<std::size_t>(state.range(0)));
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = test::itemReaderOver(scene.platform(), itemService, Defaults::store());
    enumerationPass(reader);  // the first pass also syncs the service's logging
    scene.takeCalls();

    std::int64_t passCalls = 0;
    std::int64_t minimumCalls = 0;
    double passSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        const auto passStart = Clock::now();
        enumerationPass(reader);
        const double pass = secondsSince(passStart);
        passCalls += scene.takeCalls();

        const auto rawStart = Clock::now();
        scene.minimumReads();
        rawSeconds += secondsSince(rawStart);
        minimumCalls += scene.takeCalls();

        passSeconds += pass;
        state.SetIterationTime(pass);
    }
    const auto passes = static_cast<double>(state.iterations());
    state.counters["items"] = static_cast<double>(state.range(0));
    state.counters["calls/pass"] = static_cast<double>(passCalls) / passes;
    state.counters["minimum"] = static_cast<double>(minimumCalls) / passes;
    state.counters["calls/minimum"] = static_cast<double>(passCalls) / static_cast<double>(minimumCalls);
    state.counters["raw us"] = rawSeconds / passes * 1e6;
    state.counters["pass/raw"] = passSeconds / rawSeconds;
}
// The default scenario's bar, and a crowded one.
BENCHMARK(BM_EnumerationPass)->Arg(25)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vell::bench
