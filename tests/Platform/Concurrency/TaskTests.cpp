/*
 * Follows a task through its life on a loop with virtual time: created lazily, started or awaited,
 * put to sleep, cancelled or finished, and released. A handle owns its started task and cancels it
 * when dropped, unless it is detached, while a task set takes over handles and ends with them
 * whatever is still running. The tests record into local logs and flags by reference, so those
 * locals are declared before the handles and sets whose tasks write to them. Advancing time or
 * idling the loop is what lets started work proceed.
 */
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/Race.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskLocal.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class TaskTest : public test::VirtualTimeFixture {};

Task<int> answer() { co_return 42; }

// Takes the inner task by value and awaits it as an rvalue, so the outer frame owns it for the
// whole await. Nested twice around 42, this gives 43 and then 44.
Task<int> addOne(Task<int> inner) { co_return co_await std::move(inner) + 1; }

Task<int> failing() {
    throw std::runtime_error("boom");
    // Not reached, but a co_return makes the function a coroutine. Without it the exception would
    // leave failing() at the call, and not when the task is awaited.
    co_return 0;
}

// The log is held by reference across the sleep and has to outlive the task; the delay and the
// entry are copied into the coroutine's frame.
Task<void> sleepThenRecord(Duration delay, std::vector<std::string>& log, std::string entry) {
    co_await sleep(delay);
    log.push_back(std::move(entry));
}

TEST_F(TaskTest, AwaitedTasksReturnValuesAndRethrowErrors) {
    EXPECT_EQ(run(addOne(addOne(answer()))), 44);
    EXPECT_THROW(run(addOne(failing())), std::runtime_error);
}

TEST_F(TaskTest, TaskDoesNothingUntilStartedOrAwaited) {
    bool ran = false;
    auto body = [&]() -> Task<void> {  // a coroutine lambda must outlive its task: its captures live in it
        ran = true;
        co_return;
    };
    auto lazy = body();
    // Gives the loop a chance to run the body, which shows that creating a task queues nothing.
    time.runUntilIdle();
    EXPECT_FALSE(ran);
    run(std::move(lazy));
    EXPECT_TRUE(ran);
}

TEST_F(TaskTest, SleepResumesWhenVirtualTimeReachesTheDeadline) {
    std::vector<std::string> log;
    auto slow = startTask(loop, sleepThenRecord(300s, log, "slow"));
    auto fast = startTask(loop, sleepThenRecord(1s, log, "fast"));

    // Stops one second short of the slow deadline. The next second lands exactly on 300 s, and the
    // task is expected to resume at that instant, not after it.
    time.advance(299s);
    EXPECT_THAT(log, ElementsAre("fast"));
    time.advance(1s);
    EXPECT_THAT(log, ElementsAre("fast", "slow"));
}

TEST_F(TaskTest, SeveralAwaitersGetTheSameValue) {
    // The lambda captures nothing, so the temporary may go at the end of this statement while its
    // coroutine is still asleep.
    auto producer = startTask(loop, []() -> Task<std::string> {
        co_await sleep(5s);
        co_return "ready";
    }());
    std::vector<std::string> received;
    auto consume = [&]() -> Task<void> { received.push_back(co_await producer.value()); };
    auto first = startTask(loop, consume());
    auto second = startTask(loop, consume());

    time.advance(5s);
    EXPECT_THAT(received, ElementsAre("ready", "ready"));

    auto late = startTask(loop, consume());  // an already finished task answers at once
    time.runUntilIdle();
    EXPECT_EQ(received.size(), 3u);
}

// One way of giving up a sleeping task: an explicit cancel, an empty handle assigned over the old
// one, or a move into a local that dies when the lambda returns. The test expects the same outcome
// from all of them.
struct CancellationCase {
    const char* name;
    std::function<void(TaskHandle<void>&)> cancel;
    // GoogleTest finds this through argument-dependent lookup and prints the name in place of the
    // object's bytes.
    friend void PrintTo(const CancellationCase& c, std::ostream* out) { *out << c.name; }
};

class HandleCancellationTest : public TaskTest, public ::testing::WithParamInterface<CancellationCase> {};

TEST_P(HandleCancellationTest, SleepingTaskEndsAtOnceWithCancellationError) {
    bool sawCancellation = false;
    bool finishedSleeping = false;
    auto body = [&]() -> Task<void> {
        try {
            co_await sleep(1h);
            finishedSleeping = true;
        } catch (const CancellationError&) {
            sawCancellation = true;
        }
    };
    auto handle = startTask(loop, body());
    time.runUntilIdle();

    // Some cases leave the handle without its task, so the checks below read the captured flags
    // and never ask the handle.
    GetParam().cancel(handle);
    time.runUntilIdle();  // no time passes: the sleep ends because of the cancellation

    EXPECT_TRUE(sawCancellation);
    EXPECT_FALSE(finishedSleeping);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HandleCancellationTest,
    ::testing::Values(CancellationCase{"cancelled", [](TaskHandle<void>& h) { h.cancel(); }},
                      CancellationCase{"replaced", [](TaskHandle<void>& h) { h = TaskHandle<void>(); }},
                      CancellationCase{"destroyed", [](TaskHandle<void>& h) { TaskHandle<void> gone(std::move(h)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskTest, CancelledTaskThrowsAtItsNextCancellationPoint) {
    std::vector<std::string> log;
    auto body = [&]() -> Task<void> {
        log.push_back(isTaskCancelled() ? "cancelled" : "running");
        co_await sleep(0s);
        log.push_back("after sleep");  // never: the task was cancelled before the sleep began
    };
    auto handle = startTask(loop, body());
    // Comes before the loop's first turn. The body is still expected to start, to see the flag
    // already set, and to be stopped by the sleep even though its delay is zero.
    handle.cancel();
    time.runUntilIdle();
    EXPECT_THAT(log, ElementsAre("cancelled"));
    EXPECT_THROW(handle.result(), CancellationError);
}

TEST_F(TaskTest, DetachedHandleLetsTheTaskFinish) {
    std::vector<std::string> log;
    {
        auto handle = startTask(loop, sleepThenRecord(1s, log, "done"));
        // Without this the handle's end at the closing brace would cancel the sleeper, as in the
        // "destroyed" case above.
        handle.detach();
    }
    time.advance(1s);
    EXPECT_THAT(log, ElementsAre("done"));
}

// An argument of a task that notes, as it goes, whether the task's handle already told anyone it had finished.
class FinishWitness {
public:
    // Keeps the address of the caller's pointer, not its value, because the handle does not exist
    // yet when the witness is built. What the pointer is set to later is seen through it.
    explicit FinishWitness(const TaskHandle<int>* const& handle, std::optional<bool>& finishedWhenReleased)
        : handle_(&handle), finishedWhenReleased_(&finishedWhenReleased) {}
    // The witness is moved on its way into the frame. Clearing the source leaves a single witness
    // that records, so the end of a moved-from temporary writes nothing.
    FinishWitness(FinishWitness&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), finishedWhenReleased_(other.finishedWhenReleased_) {}
    FinishWitness(const FinishWitness&) = delete;
    FinishWitness& operator=(const FinishWitness&) = delete;
    FinishWitness& operator=(FinishWitness&&) = delete;
    ~FinishWitness() {
        // Skipped for a moved-from witness and while the test's pointer is still null; otherwise
        // notes what the handle says at the moment of release.
        if (handle_ && *handle_) *finishedWhenReleased_ = (*handle_)->isFinished();
    }

private:
    const TaskHandle<int>* const* handle_;
    std::optional<bool>* finishedWhenReleased_;
};

// The body never reads the witness. It matters only that a coroutine's parameter lives in its
// frame and is destroyed with it.
Task<int> answerHolding(FinishWitness /*witness*/) { co_return 42; }

// A frame that holds the last reference to something releases it before anyone hears the task has ended, so that a
// waiter that goes on never races the frame's end.
TEST_F(TaskTest, ATaskReleasesItsArgumentsBeforeItsEndIsTold) {
    const TaskHandle<int>* started = nullptr;
    std::optional<bool> finishedWhenReleased;
    auto handle = startTask(loop, answerHolding(FinishWitness(started, finishedWhenReleased)));
    // Has to be set before the loop runs the task, or the witness would find a null pointer and
    // record nothing.
    started = &handle;
    time.runUntilIdle();

    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(handle.result(), 42);
    // An empty optional does not equal false, so this also fails when the witness recorded nothing
    // at all.
    EXPECT_EQ(finishedWhenReleased, false);
}

TEST_F(TaskTest, ATaskSetLetsItsTasksRunAsOthersJoinAndCancelsThoseLeftWhenItGoes) {
    std::vector<std::string> log;
    {
        TaskSet tasks;
        tasks.add(startTask(loop, sleepThenRecord(1s, log, "first")));
        tasks.add(startTask(loop, sleepThenRecord(3s, log, "long")));
        time.advance(1s);
        tasks.add(startTask(loop, sleepThenRecord(1s, log, "joined after the first finished")));
        // Brings the clock to 3 s: "first" ended at 1 s, the task that joined then ended at 2 s,
        // and "long" ends now.
        time.advance(2s);
        tasks.add(startTask(loop, sleepThenRecord(1h, log, "never")));
    }
    // Twice the hour that "never" asked for, so its entry would show if the end of the set had not
    // cancelled it.
    time.advance(2h);
    EXPECT_THAT(log, ElementsAre("first", "joined after the first finished", "long"));
}

TEST_F(TaskTest, AJobPostedToATaskSetRunsOnALaterTurnAndNotAtAllOnceTheSetIsGone) {
    std::vector<std::string> log;
    auto kept = std::make_optional<TaskSet>();
    kept->post(loop, [&] { log.push_back("kept"); });
    EXPECT_TRUE(log.empty());
    time.runUntilIdle();
    {
        TaskSet gone;
        gone.post(loop, [&] { log.push_back("gone"); });
    }
    // The loop does not turn between this post and the reset, so the job is still waiting when its
    // set goes.
    kept->post(loop, [&] { log.push_back("dropped with its set"); });
    kept.reset();
    time.runUntilIdle();
    EXPECT_THAT(log, ElementsAre("kept"));
}

// The caller resumes however the work ends: at its end, or as soon as it gives up, cancelled by the caller or by
// the set's going; a task of the set, it is still cancelled with the set once the caller has gone.
TEST_F(TaskTest, WorkACallerWaitsForThroughATaskSetEndsWithTheCallerOrTheSet) {
    enum class End { finishes, callerCancelled, setGone };
    struct Case {
        const char* name;
        End end;
        std::vector<std::string> records;
    };
    const std::vector<Case> cases = {
        {"the work finishes", End::finishes, {"worked", "caller resumed"}},
        {"the caller is cancelled", End::callerCancelled, {}},
        {"the set goes", End::setGone, {}},
    };
    // In the "set goes" case the set is destroyed while this coroutine is suspended in run(), so
    // the code after the await touches the log and not the set.
    const auto caller = [](TaskSet& tasks, Executor& executor, std::vector<std::string>& log) -> Task<void> {
        co_await tasks.run(executor, sleepThenRecord(1h, log, "worked"));
        log.push_back("caller resumed");
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::vector<std::string> log;
        auto tasks = std::make_optional<TaskSet>();
        auto waiting = startTask(loop, caller(*tasks, loop, log));
        // Takes the caller into run() and the work to its hour-long sleep, so that each ending
        // meets both of them suspended.
        time.runUntilIdle();
        ASSERT_FALSE(waiting.isFinished());
        if (testCase.end == End::callerCancelled) waiting.cancel();
        if (testCase.end == End::setGone) tasks.reset();
        // Only the finishing case lets the hour pass. The others advance by zero, so the caller
        // has to end through cancellation alone, with neither entry logged.
        time.advance(testCase.end == End::finishes ? 1h : 0s);
        ASSERT_TRUE(waiting.isFinished());
        EXPECT_EQ(log, testCase.records);
        if (testCase.end != End::finishes) {
            EXPECT_THROW(waiting.result(), CancellationError);
        }
    }
}

TEST_F(TaskTest, CancellationHandlerRunsOnceAndImmediatelyWhenAlreadyCancelled) {
    int handlerRuns = 0;
    std::vector<std::string> log;
    auto handle = startTask(loop, withTaskCancellationHandler(sleepThenRecord(1h, log, "x"),
                                                              [&] { ++handlerRuns; }));
    time.runUntilIdle();
    // Cancelled twice on purpose: the handler is still expected to have run once.
    handle.cancel();
    handle.cancel();
    time.runUntilIdle();
    EXPECT_EQ(handlerRuns, 1);

    auto late = startTask(loop, withTaskCancellationHandler(answer(), [&] { ++handlerRuns; }));
    // Cancels before the loop has run the task, so the handler meets a cancellation already made;
    // the count goes from 1 to 2.
    late.cancel();
    time.runUntilIdle();
    EXPECT_EQ(handlerRuns, 2);
}

}  // namespace
}  // namespace vell
