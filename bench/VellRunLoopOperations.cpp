/*
 * Times three operations of RunLoop (a timer set and cancelled, a job posted and run, a job sent
 * to another thread and answered) and bundles them under one name as a ComparedLoop.
 */
#include "bench/ComparedLoop.h"

#include "Platform/Concurrency/LoopThread.h"
#include "Platform/Concurrency/RunLoop.h"

namespace vell::bench {

namespace {

using namespace std::chrono_literals;

// By a job of the loop, as the system's debounces and time-outs are.
void timerScheduleAndCancel(benchmark::State& state) {
    RunLoop loop;
    loop.post([&] {
        for (auto _ : state) {
            loop.cancel(loop.postAfter(10s, [] {}));
        }
    });
    // The posted job holds the whole measuring loop, so nothing is timed until this pass runs it.
    loop.runOnce(false);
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
    // Declared after here, so it is destroyed first, while the loop its jobs post to still exists.
    LoopThread there("bench.there");
    bool returned = false;
    for (auto _ : state) {
        returned = false;
        // The flag is set by a job on here, which this thread runs itself, so a plain bool is
        // enough.
        there.loop().post([&] { here.post([&] { returned = true; }); });
        while (!returned) here.runOnce(true);
    }
}

}  // namespace

ComparedLoop vellRunLoop() { return {"vell", timerScheduleAndCancel, postAndRun, crossThreadRoundTrip}; }

}  // namespace vell::bench
