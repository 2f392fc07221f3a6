/*
 * Exercises how a task works with callbacks, with values bound to it and with a rival task. Most
 * tests start a coroutine on the fixture's loop and then move virtual time by hand, so a result or
 * log entry may be checked only after the loop has been run that far. The race tests share a log
 * between both contenders, and the order of its entries is what shows who ended first and what was
 * waited for.
 */
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/Race.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskLocal.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class TaskCompositionTest : public test::VirtualTimeFixture {};

// --- Continuations

TEST_F(TaskCompositionTest, ContinuationResumesExactlyOnce) {
    // Carries the continuation out of the body, so that the test can resume it from outside once
    // the loop has gone idle.
    std::optional<Continuation<int>> saved;
    auto body = [&]() -> Task<int> {
        co_return co_await withContinuation<int>([&](Continuation<int> c) { saved = c; });
    };
    auto handle = startTask(loop, body());
    time.runUntilIdle();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(handle.isFinished());

    // The returned flag tells whether this call settled the continuation: 7 gets in, the later 8
    // and the late exception do not, and result() stays 7.
    EXPECT_TRUE(saved->resume(7));
    EXPECT_FALSE(saved->resume(8)) << "a second resume is a no-op";
    EXPECT_FALSE(saved->resumeThrowing(std::make_exception_ptr(std::runtime_error("late"))));
    time.runUntilIdle();
    EXPECT_EQ(handle.result(), 7);
}

TEST_F(TaskCompositionTest, ContinuationResumedFromAnotherThreadContinuesOnTheTasksExecutor) {
    std::thread::id resumedOn;
    std::thread worker;
    auto body = [&]() -> Task<void> {
        co_await withContinuation<void>([&](Continuation<void> c) { worker = std::thread([c] { c.resume(); }); });
        resumedOn = std::this_thread::get_id();
    };
    auto handle = startTask(loop, body());
    time.runUntilIdle();
    // Joining guarantees that resume() has been called, so the next run of the loop can finish the
    // body. A std::thread destroyed while still joinable would also end the program.
    worker.join();
    time.runUntilIdle();
    EXPECT_TRUE(handle.isFinished());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(TaskCompositionTest, DroppedContinuationFailsTheTaskInsteadOfLeavingItSuspended) {
    // The callback keeps no copy of the continuation, so nothing is left that could resume the
    // task.
    auto body = []() -> Task<int> { co_return co_await withContinuation<int>([](Continuation<int>) {}); };
    auto handle = startTask(loop, body());
    time.runUntilIdle();
    ASSERT_TRUE(handle.isFinished());
    EXPECT_THROW(handle.result(), ContinuationDroppedError);
}

// --- Task-locals

TaskLocal<std::string> requestName{"none"};

Task<std::string> readName() { co_return requestName.get(); }

// Under a caller's "outer" it reads that value directly, "inner" through the bound await, then
// "outer" again from a plain await and from a started child.
Task<std::vector<std::string>> readNamesAround() {
    std::vector<std::string> names{requestName.get()};
    names.push_back(co_await requestName.withValue("inner", readName()));
    names.push_back(co_await readName());
    auto child = startTask(RunLoop::main(), readName());  // started tasks inherit the binding
    names.push_back(co_await child.value());
    co_return names;
}

TEST_F(TaskCompositionTest, TaskLocalIsScopedToTheTaskAndWhatItAwaits) {
    EXPECT_EQ(requestName.get(), "none");
    const auto names = run(requestName.withValue("outer", readNamesAround()));
    EXPECT_THAT(names, ElementsAre("outer", "inner", "outer", "outer"));
    EXPECT_EQ(requestName.get(), "none");
}

// --- Race

Task<std::string> after(Duration delay, std::string value, std::vector<std::string>& log) {
    try {
        co_await sleep(delay);
    } catch (const CancellationError&) {
        log.push_back(value + " cancelled");
        // Rethrown so that the task ends as cancelled; swallowed, it would go on to log "finished"
        // and return a value.
        throw;
    }
    log.push_back(value + " finished");
    co_return value;
}

TEST_F(TaskCompositionTest, RaceAnswersTheFirstAndCancelsAndAwaitsTheOther) {
    std::vector<std::string> log;
    auto body = [&]() -> Task<std::string> {
        auto winner = co_await race(after(5s, "slow", log), after(1s, "fast", log));
        log.push_back("race returned " + winner);
        co_return winner;
    };
    auto handle = startTask(loop, body());
    // Reaches the end of "fast" with four seconds of "slow" still to go, so "slow" can end only by
    // cancellation.
    time.advance(1s);
    EXPECT_THAT(log, ElementsAre("fast finished", "slow cancelled", "race returned fast"));
    EXPECT_EQ(handle.result(), "fast");
}

TEST_F(TaskCompositionTest, RaceRethrowsTheFirstError) {
    std::vector<std::string> log;
    auto failSoon = []() -> Task<std::string> {
        co_await sleep(1s);
        throw std::runtime_error("first failed");
    };
    auto handle = startTask(loop, race(failSoon(), after(1h, "slow", log)));
    time.advance(1s);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_THROW(handle.result(), std::runtime_error);
    EXPECT_THAT(log, ElementsAre("slow cancelled"));
}

TEST_F(TaskCompositionTest, CancellingTheRacerCancelsBothContenders) {
    std::vector<std::string> log;
    auto handle = startTask(loop, race(after(1h, "a", log), after(2h, "b", log)));
    // Brings both contenders to their sleeps without moving time, so cancelling has to wake them.
    time.runUntilIdle();
    handle.cancel();
    time.runUntilIdle();
    EXPECT_THAT(log, ElementsAre("a cancelled", "b cancelled"));
    EXPECT_THROW(handle.result(), CancellationError);
}

}  // namespace
}  // namespace vell
