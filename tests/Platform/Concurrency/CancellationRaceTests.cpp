/*
 * Provokes two races in the coroutine support: a sleep whose timer fires while it is being
 * cancelled, and several threads resuming one continuation. In both, exactly one side may win and
 * the waiting task must end once. Outcomes are counted in atomics because the tasks and resumers
 * run on different threads.
 */
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;

// Races that only show up under load: run them many times, and under ThreadSanitizer in CI.
class CancellationRaceTest : public test::VirtualTimeFixture {};

struct Outcomes {
    std::atomic<int> slept{0};
    std::atomic<int> cancelled{0};
    std::atomic<int> resumedTwice{0};
};

Task<void> sleepOnce(Outcomes& outcomes) {
    // Lives in the coroutine's frame, so a second resumption of the same sleep would find it
    // already true and be counted.
    std::atomic<bool> resumed{false};
    try {
        co_await sleep(1s);
        if (resumed.exchange(true)) ++outcomes.resumedTwice;
        ++outcomes.slept;
    } catch (const CancellationError&) {
        if (resumed.exchange(true)) ++outcomes.resumedTwice;
        ++outcomes.cancelled;
    }
}

TEST_F(CancellationRaceTest, SleepEndsExactlyOnceWhenTimerAndCancellationCollide) {
    constexpr int kTasks = 200;
    Outcomes outcomes;
    std::vector<TaskHandle<void>> handles;
    for (int i = 0; i < kTasks; ++i) handles.push_back(startTask(WorkerPool::shared(), sleepOnce(outcomes)));
    // Lets every task reach its sleep, so that the timers are set before the cancellations start.
    time.runUntilIdle();

    std::thread canceller([&] {
        // Cancels tasks 0, 2, up to 198, which is 100 of the 200; the other 100 must sleep to the
        // end.
        for (int i = 0; i < kTasks; i += 2) handles[static_cast<std::size_t>(i)].cancel();
    });
    time.advance(1s);  // the timers come due while the cancellations land
    canceller.join();
    // A cancellation may land after the advance has returned, so the work it leaves is run before
    // counting.
    time.runUntilIdle();

    EXPECT_EQ(outcomes.resumedTwice, 0);
    EXPECT_EQ(outcomes.slept + outcomes.cancelled, kTasks);
    EXPECT_GE(outcomes.slept, kTasks / 2) << "only half of the tasks were ever cancelled";
    for (auto& handle : handles) EXPECT_TRUE(handle.isFinished());
}

TEST_F(CancellationRaceTest, ConcurrentResumesOfOneContinuationResumeOnce) {
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> resumers;
        std::atomic<int> accepted{0};
        auto body = [&]() -> Task<int> {
            co_return co_await withContinuation<int>([&](Continuation<int> c) {
                for (int i = 0; i < 4; ++i) {
                    // The continuation and index are copied because the thread outlives this
                    // callback; accepted is a reference and stays valid until the join.
                    resumers.emplace_back([c, i, &accepted] {
                        if (c.resume(i)) ++accepted;
                    });
                }
            });
        };
        auto handle = startTask(loop, body());
        time.runUntilIdle();
        // The threads exist only once the body has run, so the join follows the first run. The
        // second run finishes a task whose resume arrived after the loop went idle.
        for (auto& resumer : resumers) resumer.join();
        time.runUntilIdle();
        ASSERT_TRUE(handle.isFinished());
        EXPECT_EQ(accepted, 1);
        // Any of the four threads may win, so the value can be anything from 0 to 3.
        EXPECT_GE(handle.result(), 0);
    }
}

}  // namespace
}  // namespace vell
