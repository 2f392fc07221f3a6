/*
 * Checks the promises made by actors, serial executors and the worker pool: no two jobs inside an
 * actor at once, jobs in posting order, higher priority first, and a caller that resumes where it
 * was. Tasks are started on the fixture's loop or on the shared pool, and the fixture's virtual
 * time then drives them until nothing is left to run. Results are read only after that.
 */
#include "Platform/Concurrency/Actor.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <future>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;

// Deliberately unsynchronised state: the actor is what keeps it safe (ThreadSanitizer checks that).
class Counter : public Actor {
public:
    Task<int> increment() {
        co_await isolate();
        requireOn(executor(), "the actor's executor");
        const int before = value_;
        co_await sleep(1ms);  // suspension inside the actor: others may run, but never two at once
        value_ = before + 1;
        co_return value_;
    }

    Task<int> incrementWithoutSuspending() {
        // Moves the coroutine onto the actor's executor; the increment needs no lock because it
        // comes after this.
        co_await isolate();
        co_return ++value_;
    }

private:
    int value_ = 0;
};

class ActorTest : public test::VirtualTimeFixture {};

TEST_F(ActorTest, AwaitingAnActorMethodHopsThereAndBack) {
    Counter counter;
    std::vector<bool> onMain;
    auto body = [&]() -> Task<int> {
        onMain.push_back(loop.isCurrent());
        const int value = co_await counter.incrementWithoutSuspending();
        onMain.push_back(loop.isCurrent());
        co_return value;
    };
    EXPECT_EQ(run(body()), 1);
    EXPECT_THAT(onMain, ::testing::ElementsAre(true, true));
}

TEST_F(ActorTest, ConcurrentCallersNeverRunInsideTheActorAtOnce) {
    Counter counter;
    constexpr int kCallers = 64;
    std::vector<TaskHandle<int>> handles;
    for (int i = 0; i < kCallers; ++i) {
        // Callers alternate between the pool and the loop, so the actor is entered from several
        // threads.
        auto& executor = i % 2 ? static_cast<Executor&>(WorkerPool::shared()) : static_cast<Executor&>(loop);
        handles.push_back(startTask(executor, counter.incrementWithoutSuspending()));
    }
    time.runUntilIdle();
    std::vector<int> results;
    for (auto& handle : handles) results.push_back(handle.result());
    // The order in which callers get in is not fixed, so the results are sorted. They must be
    // exactly 1 to 64; a lost increment would show as a duplicate.
    std::sort(results.begin(), results.end());
    for (int i = 0; i < kCallers; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)], i + 1);
}

TEST_F(ActorTest, SerialExecutorRunsJobsOneAtATimeInOrder) {
    SerialExecutor serial;
    std::vector<int> order;  // touched only by the serial executor's jobs
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 100; ++i) {
        serial.post([&, i] {
            // fetch_add returns the count before the addition, so anything but 0 means another job
            // was still inside.
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    time.runUntilIdle();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(ActorTest, WorkerPoolRunsHigherPriorityFirst) {
    WorkerPool pool(1);
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::vector<TaskPriority> order;  // only the single worker touches it
    pool.post([gate] { gate.wait(); });  // hold the only worker while the queue fills
    // The posting order differs from the priority order, so a plain first-in, first-out queue
    // would fail the check.
    for (auto priority : {TaskPriority::background, TaskPriority::high, TaskPriority::utility, TaskPriority::userInitiated}) {
        pool.post([&order, priority] { order.push_back(priority); }, priority);
    }
    release.set_value();
    time.runUntilIdle();
    EXPECT_THAT(order, ::testing::ElementsAre(TaskPriority::high, TaskPriority::userInitiated, TaskPriority::utility,
                                              TaskPriority::background));
}

TEST_F(ActorTest, DetachedTaskRunsOnThePool) {
    std::atomic<bool> ranOnPool{false};
    // The captures live in this lambda object, not in the coroutine, so body has to outlast the
    // detached task.
    auto body = [&]() -> Task<void> {
        co_await sleep(10s);
        ranOnPool = WorkerPool::shared().isCurrent();
    };
    detachTask(body(), TaskPriority::background);
    time.advance(10s);
    EXPECT_TRUE(ranOnPool);
}

}  // namespace
}  // namespace vell
