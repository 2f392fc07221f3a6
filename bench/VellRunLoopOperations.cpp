#include "bench/ComparedLoop.h"

#include "Platform/Concurrency/LoopThread.h"
#include "Platform/Concurrency/RunLoop.h"

namespace vell::bench {

namespace {

using namespace std::chrono_literals;

void timerScheduleAndCancel(benchmark::State& state) {
    RunLoop loop;
    for (auto _ : state) {
        loop.cancel(loop.postAfter(10s, [] {}));
    }
}

void postAndRun(benchmark::State& state) {
    RunLoop loop;
    for (auto _ : state) {
        loop.post([] {});
        loop.runOnce(false);
    }
}

void crossThreadRoundTrip(benchmark::State& state) {
    RunLoop here;
    LoopThread there("bench.there");
    bool returned = false;
    for (auto _ : state) {
        returned = false;
        there.loop().post([&] { here.post([&] { returned = true; }); });
        while (!returned) here.runOnce(true);
    }
}

}  // namespace

ComparedLoop vellRunLoop() { return {"vell", timerScheduleAndCancel, postAndRun, crossThreadRoundTrip}; }

}  // namespace vell::bench
