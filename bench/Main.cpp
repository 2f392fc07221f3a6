#include "bench/ComparedLoop.h"
#include "bench/PeerComparison.h"

#include <benchmark/benchmark.h>

namespace {

// Enough rounds for a median that a burst of load on a shared machine does not move.
constexpr int kRounds = 15;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    vell::bench::PeerComparison comparison({vell::bench::vellRunLoop(), vell::bench::asioLoop(), vell::bench::uvLoop()},
                                           kRounds);
    comparison.registerBenchmarks();
    vell::bench::PeerComparison::Reporter reporter(comparison);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
