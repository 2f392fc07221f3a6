// Vell idle on the simulated Mac of the default scenario, in this process and in virtual time: how often its main
// loop wakes in a minute after the set-up, beside the number of timers that came due on it in that minute. Timers
// due at one instant share a wake-up, so the gap between the two counts is what coalescing saves.
#include "Platform/Concurrency/RunLoop.h"
#include "bench/SetUpVell.h"

#include <benchmark/benchmark.h>

namespace vell {
namespace {

using namespace std::chrono_literals;

// Each iteration is the next idle minute; the counters are per minute.
void BM_IdleMinuteAfterSetup(benchmark::State& state) {
    bench::SetUpVell vell;
    const RunLoop::Activity before = vell.loop.activity();
    for (auto _ : state) vell.time.advance(1min);
    const RunLoop::Activity after = vell.loop.activity();
    state.counters["wakeUps"] =
        benchmark::Counter(static_cast<double>(after.wakeUps - before.wakeUps), benchmark::Counter::kAvgIterations);
    state.counters["timersDue"] = benchmark::Counter(static_cast<double>(after.timersRun - before.timersRun),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleMinuteAfterSetup)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vell
