#include "bench/ComparedLoop.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <thread>

namespace vell::bench {

namespace {

using namespace std::chrono_literals;

// One thread per context, as each run loop has: Asio's fastest configuration for it.
constexpr int kOneThread = 1;

// A cancelled wait still completes (with operation_aborted); its handlers are run in batches so that the
// measurement is the schedule and the cancel, not a poll of the context after each.
constexpr int kAbortedHandlersPerPoll = 256;

void timerScheduleAndCancel(benchmark::State& state) {
    asio::io_context context(kOneThread);
    auto work = asio::make_work_guard(context);
    asio::steady_timer timer(context);
    int aborted = 0;
    for (auto _ : state) {
        timer.expires_after(10s);
        timer.async_wait([](const std::error_code&) {});
        timer.cancel();
        if (++aborted == kAbortedHandlersPerPoll) {
            context.poll();
            aborted = 0;
        }
    }
}

void postAndRun(benchmark::State& state) {
    asio::io_context context(kOneThread);
    auto work = asio::make_work_guard(context);
    for (auto _ : state) {
        asio::post(context, [] {});
        context.poll();
    }
}

void crossThreadRoundTrip(benchmark::State& state) {
    asio::io_context here(kOneThread);
    asio::io_context there(kOneThread);
    auto hereWork = asio::make_work_guard(here);
    auto thereWork = asio::make_work_guard(there);
    std::thread thread([&] { there.run(); });
    bool returned = false;
    for (auto _ : state) {
        returned = false;
        asio::post(there, [&] { asio::post(here, [&] { returned = true; }); });
        while (!returned) here.run_one();
    }
    thereWork.reset();
    thread.join();
}

}  // namespace

ComparedLoop asioLoop() { return {"asio", timerScheduleAndCancel, postAndRun, crossThreadRoundTrip}; }

}  // namespace vell::bench
