// One complete item-cache pass over a reading that has not changed since the last pass, on a bar of 25 and of 200
// items, beside the window-server reads and the item-service request such a pass cannot do without.
#include "bench/Items/CachingVell.h"
#include "tests/Support/StandardDefaults.h"

#include <benchmark/benchmark.h>

namespace vell::bench {
namespace {

// Each iteration makes one pass and then the minimum reads alone, so a noisy machine slows both alike. The
// reported time is the pass's; the counters put its calls beside the minimum's and its time beside theirs.
void BM_UnchangedCachePass(benchmark::State& state) {
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    MenuBarScene scene(static_cast<std::size_t>(state.range(0)));
    CachingVell vell(scene, defaults);
    scene.takeCalls();

    std::int64_t passCalls = 0;
    std::int64_t minimumCalls = 0;
    std::int64_t cacheWrites = 0;
    double passSeconds = 0;
    double minimumSeconds = 0;
    for (auto _ : state) {
        const auto passStart = Clock::now();
        cacheWrites += vell.pass() ? 1 : 0;
        const double pass = secondsSince(passStart);
        passCalls += scene.takeCalls();

        const auto minimumStart = Clock::now();
        scene.minimumReads();
        minimumSeconds += secondsSince(minimumStart);
        minimumCalls += scene.takeCalls();

        passSeconds += pass;
        state.SetIterationTime(pass);
    }
    const auto passes = static_cast<double>(state.iterations());
    state.counters["items"] = static_cast<double>(state.range(0));
    state.counters["cached"] = static_cast<double>(vell.cachedItemCount());
    state.counters["cache writes"] = static_cast<double>(cacheWrites);
    state.counters["calls/pass"] = static_cast<double>(passCalls) / passes;
    state.counters["minimum"] = static_cast<double>(minimumCalls) / passes;
    state.counters["calls/minimum"] = static_cast<double>(passCalls) / static_cast<double>(minimumCalls);
    state.counters["minimum us"] = minimumSeconds / passes * 1e6;
    state.counters["pass/minimum"] = passSeconds / minimumSeconds;
}
// The default scenario's bar, and a crowded one.
BENCHMARK(BM_UnchangedCachePass)->Arg(25)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vell::bench
