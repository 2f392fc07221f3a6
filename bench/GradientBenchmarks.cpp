// What the gradient values cost as the menu-bar item containers draw them: the average colour, which every
// container takes on each draw, and the colour at one location, for gradients of 2, 64 and 4096 stops in shuffled
// order. The average's samples grow with the stops, so its time per stop shows whether it stays within n log n.
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Vocabulary/ZelGradient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace vell {
namespace {

// Stops of every colour at locations 0 to 1, in an order that no sort has seen.
ZelGradient shuffledGradient(std::int64_t count) {
    ZelGradient gradient;
    for (std::int64_t index = 0; index < count; ++index) {
        const double share = static_cast<double>(index) / static_cast<double>(std::max<std::int64_t>(count - 1, 1));
        gradient.stops.push_back({CGColor{ColorSpace::sRGB, {share, 1 - share, 0.5, 1}}, share});
    }
    std::ranges::shuffle(gradient.stops, std::mt19937(7));
    return gradient;
}

// The drawing operations are the main actor's: the benchmark's thread runs a main loop.
void becomeMainActor() {
    static RunLoop loop;
    loop.makeMain();
}

void BM_AverageColor(benchmark::State& state) {
    becomeMainActor();
    const ZelGradient gradient = shuffledGradient(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(gradient.averageColor(std::nullopt, false));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AverageColor)->Arg(2)->Arg(64)->Arg(4096)->Complexity(benchmark::oNLogN);

void BM_ColorAtLocation(benchmark::State& state) {
    becomeMainActor();
    const ZelGradient gradient = shuffledGradient(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(gradient.color(0.37));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ColorAtLocation)->Arg(2)->Arg(64)->Arg(4096)->Complexity(benchmark::oNLogN);

}  // namespace
}  // namespace vell
