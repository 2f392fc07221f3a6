#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"

#include <benchmark/benchmark.h>

namespace vell {
namespace {

using namespace std::chrono_literals;

// Timers that actually fire, in deadline order, on the real clock.
void BM_TimersFire(benchmark::State& state) {
    RunLoop loop;
    const auto count = state.range(0);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < count; ++i) loop.postAfter(Duration(i % 7), [] {});
        while (loop.runOnce(false)) {
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TimersFire)->Arg(64)->Arg(1024);

Task<int> leaf(int value) { co_return value + 1; }

Task<int> chain(int depth) {
    int total = 0;
    for (int i = 0; i < depth; ++i) total += co_await leaf(i);
    co_return total;
}

// Awaiting a child task: frame allocation plus two symmetric transfers.
void BM_TaskSwitch(benchmark::State& state) {
    RunLoop loop;
    const auto depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto handle = startTask(loop, chain(depth));
        loop.runUntilIdle();
        benchmark::DoNotOptimize(handle.result());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_TaskSwitch)->Arg(1000);

}  // namespace
}  // namespace vell
