// Vell idle on the simulated Mac of the default scenario, in this process and in virtual time: how often its main
// loop wakes in a minute after the set-up, beside the number of timers that came due on it in that minute. Timers
// due at one instant share a wake-up, so the gap between the two counts is what coalescing saves. Once with the
// trigger features as a first launch has them (all off), once with all of them on.
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Automation/FeatureFlags/TriggerFeature.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "bench/SetUpVell.h"

#include <benchmark/benchmark.h>

#include <set>
#include <string>

namespace vell {
namespace {

using namespace std::chrono_literals;

// Each iteration is the next idle minute; the counters are per minute.
void countIdleMinutes(benchmark::State& state, bench::SetUpVell& vell) {
    const RunLoop::Activity before = vell.loop.activity();
    for (auto _ : state) vell.time.advance(1min);
    const RunLoop::Activity after = vell.loop.activity();
    state.counters["wakeUps"] =
        benchmark::Counter(static_cast<double>(after.wakeUps - before.wakeUps), benchmark::Counter::kAvgIterations);
    state.counters["timersDue"] = benchmark::Counter(static_cast<double>(after.timersRun - before.timersRun),
                                                     benchmark::Counter::kAvgIterations);
}

// The set-up starts the system-state monitor with every trigger feature off: only its power sources' timer runs.
void BM_IdleMinuteAfterSetup(benchmark::State& state) {
    bench::SetUpVell vell;
    countIdleMinutes(state, vell);
}
BENCHMARK(BM_IdleMinuteAfterSetup)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with every trigger feature on, so that the monitor runs every source it has.
void BM_IdleMinuteWithEveryTriggerFeature(benchmark::State& state) {
    bench::SetUpVell vell;
    std::set<std::string> everyFeature;
    for (const TriggerFeature feature : kAllTriggerFeatures) everyFeature.emplace(rawValue(feature));
    vell.appState().settings().triggers().featureFlags().setEnabledRawValues(std::move(everyFeature));
    vell.time.runUntilIdle();
    countIdleMinutes(state, vell);
}
BENCHMARK(BM_IdleMinuteWithEveryTriggerFeature)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vell
