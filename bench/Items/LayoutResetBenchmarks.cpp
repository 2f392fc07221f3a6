// One layout reset of the default scenario's items to the hidden section, as the person's "Reset the layout" in
// the Layout pane starts it: the time it takes and the calls it makes to the simulated Mac.
#include "Vell/ItemManager/Layout/LayoutResetTarget.h"
#include "bench/Items/CachingVell.h"
#include "tests/Support/StandardDefaults.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <stdexcept>

namespace vell::bench {
namespace {

// Each iteration resets a bar of its own, made and settled outside the measured time.
void BM_LayoutReset(benchmark::State& state) {
    std::int64_t calls = 0;
    std::int64_t failures = 0;
    for (auto _ : state) {
        test::FreshStandardDefaults standardDefaults;
        MenuBarScene scene(static_cast<std::size_t>(state.range(0)));
        std::optional<CachingVell> vell(std::in_place, scene, standardDefaults.defaults());
        scene.takeCalls();
        const auto start = Clock::now();
        failures += finishOnMain(vell->manager().resetLayout(LayoutResetTarget::hidden));
        state.SetIterationTime(secondsSince(start));
        calls += scene.takeCalls();
        vell.reset();
    }
    const auto resets = static_cast<double>(state.iterations());
    state.counters["items"] = static_cast<double>(state.range(0));
    state.counters["calls/reset"] = static_cast<double>(calls) / resets;
    state.counters["failed/reset"] = static_cast<double>(failures) / resets;
}
// The default scenario's bar. A reset waits out the settling of the bar after each move in real time.
BENCHMARK(BM_LayoutReset)->Arg(25)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vell::bench
