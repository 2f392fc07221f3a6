/*
 * Drives a coroutine semaphore through plain waits, timed waits, cancellations and signals, and
 * checks the count and the order of service after each step. Waiting tasks are started on the
 * fixture's loop, and virtual time moves when a test drains or advances it, so deadlines are met
 * exactly. The count doubles as a queue length: below zero, its size is the number of tasks in
 * line. The last test gives up the fixed order and mixes loop and worker-pool tasks in seeded
 * random schedules.
 */
#include "Vell/Foundation/SimpleSemaphore.h"

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Tests share one pattern: take the sole permit with run(semaphore.wait()), start further waiters
// as tasks, drain the loop so that they reach the queue, then act and read the count.
class SimpleSemaphoreTest : public test::VirtualTimeFixture {
protected:
    std::int64_t valueOf(SimpleSemaphore& semaphore) { return run(semaphore.value()); }
    void signal(SimpleSemaphore& semaphore) { run(semaphore.signal()); }

    // A task that waits, then records its name; the record tells who got a permit and in which order.
    Task<void> waitThenRecord(SimpleSemaphore& semaphore, std::string name) {
        // The name is a by-value parameter and so lives in the coroutine's frame, while the
        // semaphore is a reference and must outlive the task.
        try {
            co_await semaphore.wait();
            acquired.push_back(name);
        } catch (const CancellationError&) {
            // Swallowing the cancellation lets the task end normally, so the cancellation shows up
            // as an entry in the record.
            acquired.push_back(name + " cancelled");
        }
    }

    // A plain vector without a lock, so it suits tasks on the loop; the random test, which also
    // uses pool threads, counts with atomics instead.
    std::vector<std::string> acquired;
};

TEST_F(SimpleSemaphoreTest, CountsPermitsAndQueuedWaiters) {
    SimpleSemaphore semaphore(1);
    run(semaphore.wait());
    EXPECT_EQ(valueOf(semaphore), 0);

    // Until the loop has been drained the new task may not have reached the queue, and the count
    // would prove nothing.
    auto second = startTask(loop, waitThenRecord(semaphore, "second"));
    time.runUntilIdle();
    // No permit free and one task waiting: 0 - 1 = -1.
    EXPECT_EQ(valueOf(semaphore), -1);
    EXPECT_TRUE(acquired.empty());

    // The permit goes straight to the waiter, so the count climbs from -1 to 0 and not to 1:
    // nobody waits, yet nothing is free.
    signal(semaphore);
    EXPECT_THAT(acquired, ElementsAre("second"));
    EXPECT_EQ(valueOf(semaphore), 0);
    signal(semaphore);
    EXPECT_EQ(valueOf(semaphore), 1);
    signal(semaphore);
    signal(semaphore);
    EXPECT_EQ(valueOf(semaphore), 3) << "nothing caps extra signals";
}

TEST_F(SimpleSemaphoreTest, WaitersAreServedInArrivalOrderAndACancelledOneLeavesTheLine) {
    SimpleSemaphore semaphore(1);
    run(semaphore.wait());
    // Draining after each start fixes the arrival order; starting all three first would leave it
    // to the scheduler.
    auto first = startTask(loop, waitThenRecord(semaphore, "first"));
    time.runUntilIdle();
    auto second = startTask(loop, waitThenRecord(semaphore, "second"));
    time.runUntilIdle();
    auto third = startTask(loop, waitThenRecord(semaphore, "third"));
    time.runUntilIdle();
    EXPECT_EQ(valueOf(semaphore), -3);

    // Cancelling from the middle of the line shows that the neighbours on both sides keep their
    // places. The count rises from -3 to -2 although no permit was given back.
    second.cancel();
    time.runUntilIdle();
    EXPECT_THAT(acquired, ElementsAre("second cancelled"));
    EXPECT_EQ(valueOf(semaphore), -2);

    // Two signals for the two tasks left: -2 to -1 serves "first", -1 to 0 serves "third". A
    // leftover entry for "second" would have swallowed one of them.
    signal(semaphore);
    signal(semaphore);
    EXPECT_THAT(acquired, ElementsAre("second cancelled", "first", "third"));
    EXPECT_EQ(valueOf(semaphore), 0);
}

TEST_F(SimpleSemaphoreTest, TaskCancelledBeforeWaitingLeavesTheCountAlone) {
    SimpleSemaphore semaphore(1);
    auto handle = startTask(loop, waitThenRecord(semaphore, "early"));
    // The loop is not drained between start and cancel, so the cancellation is already pending
    // when the wait is reached. It must win even though a permit is free, and the count stays 1.
    handle.cancel();
    time.runUntilIdle();
    EXPECT_THAT(acquired, ElementsAre("early cancelled"));
    EXPECT_EQ(valueOf(semaphore), 1);
}

TEST_F(SimpleSemaphoreTest, WaitWithTimeoutOnAFreeSemaphoreReturnsAtOnce) {
    SimpleSemaphore semaphore(1);
    run(semaphore.waitWithTimeout(1s));
    EXPECT_EQ(valueOf(semaphore), 0);
}

TEST_F(SimpleSemaphoreTest, TimedOutWaitLeavesCountAndQueueAsTheyWere) {
    SimpleSemaphore semaphore(1);
    run(semaphore.wait());
    auto queued = startTask(loop, waitThenRecord(semaphore, "queued"));
    time.runUntilIdle();

    // Joins the line behind "queued", so for two seconds two tasks wait; the time-out must take
    // back its own entry and leave the other.
    auto timed = startTask(loop, semaphore.waitWithTimeout(2s));
    time.advance(2s);
    ASSERT_TRUE(timed.isFinished());
    EXPECT_THROW(timed.result(), SimpleSemaphore::TimeoutError);
    EXPECT_EQ(valueOf(semaphore), -1);

    // The signal reaches "queued", which shows that the timed wait left no dead entry to absorb
    // it.
    signal(semaphore);
    EXPECT_THAT(acquired, ElementsAre("queued"));
}

TEST_F(SimpleSemaphoreTest, CallerCancelledDuringTimedWaitGetsCancellationNotTimeout) {
    SimpleSemaphore semaphore(1);
    run(semaphore.wait());
    auto timed = startTask(loop, semaphore.waitWithTimeout(10s));
    // Nine of the ten seconds remain, so the cancellation alone can end the wait.
    time.advance(1s);
    timed.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(timed.isFinished());
    EXPECT_THROW(timed.result(), CancellationError);
    // Zero because the first wait still holds the permit; an entry left behind by the cancelled
    // wait would make it -1.
    EXPECT_EQ(valueOf(semaphore), 0);
}

TEST_F(SimpleSemaphoreTest, SignalInTheInstantOfTheTimeOutLosesNoPermit) {
    SimpleSemaphore semaphore(1);
    run(semaphore.wait());
    auto timed = startTask(loop, semaphore.waitWithTimeout(1s));
    // Drained before "next" starts, so that the timed wait is first in line and the signal would
    // be meant for it.
    time.runUntilIdle();
    auto next = startTask(loop, waitThenRecord(semaphore, "next"));
    time.runUntilIdle();

    // The time-out and the signal come due at the same virtual instant; either may reach the actor first.
    auto lateSignal = [&]() -> Task<void> {
        co_await sleep(1s);
        co_await semaphore.signal();
    };
    // The coroutine reaches its captures through the closure object, so the lambda is kept in a
    // named local that outlives the task.
    auto signaller = startTask(loop, lateSignal());
    time.advance(1s);
    ASSERT_TRUE(timed.isFinished());

    // Both outcomes are legal, so the test finds out which one happened and then brings both to
    // the same state.
    bool timedOut = false;
    try {
        timed.result();
    } catch (const SimpleSemaphore::TimeoutError&) {
        timedOut = true;
    }
    if (!timedOut) {
        EXPECT_TRUE(acquired.empty()) << "the permit went to the timed wait, so the next one still waits";
        // Here the timed wait won and holds the permit; giving it back on its behalf serves
        // "next". After a time-out the late signal has already done so.
        signal(semaphore);
    }
    EXPECT_THAT(acquired, ElementsAre("next"));
    // "next" holds the permit in either case, so returning it must give exactly 1: a lost permit
    // would show as 0, a doubled one as 2.
    signal(semaphore);
    EXPECT_EQ(valueOf(semaphore), 1);
}

// Permit conservation over many random schedules of waits, timed waits, cancellations and signals, with
// tasks on the main loop and on the worker pool. At no moment may two tasks hold the one permit, and once
// everything has ended the permit is back.
TEST_F(SimpleSemaphoreTest, NoPermitIsLostOrDoubledUnderRandomSchedules) {
    constexpr int kSchedules = 40;
    constexpr int kTasks = 12;
    for (int seed = 0; seed < kSchedules; ++seed) {
        SimpleSemaphore semaphore(1);
        // The seed fixes the drawn plan, and the failure messages name it; the interleaving of the
        // pool's threads still varies between runs.
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        std::atomic<int> holders{0};
        std::atomic<int> maxHolders{0};

        auto worker = [&](Duration holdFor, std::optional<Duration> timeout) -> Task<void> {
            try {
                if (timeout) {
                    co_await semaphore.waitWithTimeout(*timeout);
                } else {
                    co_await semaphore.wait();
                }
            } catch (const CancellationError&) {
                // No permit was obtained on this path or the next, so neither may count as a
                // holder or signal.
                co_return;
            } catch (const SimpleSemaphore::TimeoutError&) {
                co_return;
            }
            const int now = ++holders;
            int seen = maxHolders.load();
            // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
            // once the stored maximum is at least now.
            while (now > seen && !maxHolders.compare_exchange_weak(seen, now)) {
            }
            try {
                co_await sleep(holdFor);
            } catch (const CancellationError&) {
                // a holder cancelled while holding still gives the permit back
            }
            // Must come before the signal. Otherwise the next task could enter while this one is
            // still counted, and the maximum would read 2 without any fault in the semaphore.
            --holders;
            co_await semaphore.signal();
        };

        // Both ends are included, so holds, time-outs and cancellations of 0 ms occur too.
        std::uniform_int_distribution<int> millis(0, 20);
        std::vector<TaskHandle<void>> handles;
        for (int i = 0; i < kTasks; ++i) {
            const auto hold = std::chrono::milliseconds(millis(random));
            const auto timeout = random() % 2 ? std::optional<Duration>(std::chrono::milliseconds(millis(random)))
                                               : std::nullopt;
            auto& executor = random() % 2 ? static_cast<Executor&>(WorkerPool::shared()) : static_cast<Executor&>(loop);
            handles.push_back(startTask(executor, worker(hold, timeout)));
            if (random() % 3 == 0) {
                const auto at = std::chrono::milliseconds(millis(random));
                // Captures the index and not the element's address, because later push_backs may
                // move the handles. The cancellations come due within 20 ms, inside the advance
                // below, while the vector still exists.
                loop.postAfter(at, [&handles, i] { handles[static_cast<std::size_t>(i)].cancel(); });
            }
        }
        // Ample even if the tasks hold the permit one after another: 12 holds of at most 20 ms
        // make 240 ms.
        time.advance(1s);

        for (auto& handle : handles) ASSERT_TRUE(handle.isFinished()) << "seed " << seed;
        EXPECT_LE(maxHolders.load(), 1) << "seed " << seed;
        EXPECT_EQ(valueOf(semaphore), 1) << "seed " << seed;
    }
}

}  // namespace
}  // namespace vell
