#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/SerialExecutor.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace vell {
namespace {

// Stands for any confined entry point: the message names the function that broke confinement and where it is.
void touchQueueState(const Executor& queue) { requireOn(queue, "the state's queue"); }

void touchMainState() { requireMainActor(); }

class ConfinementTest : public test::VirtualTimeFixture {
protected:
    ConfinementTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Runs `job` as a job of `executor` and waits for it, virtual time standing still.
    void runOn(Executor& executor, Job job) {
        executor.post(std::move(job));
        time.runUntilIdle();
    }
};

TEST_F(ConfinementTest, PassesOnTheExecutorItNames) {
    SerialExecutor queue(loop);
    touchMainState();
    touchQueueState(loop);
    bool ranOnQueue = false;
    runOn(queue, [&] {
        touchQueueState(queue);
        ranOnQueue = true;
    });
    EXPECT_TRUE(ranOnQueue);
}

TEST_F(ConfinementTest, StopsWithWhereAndWhatWhenOffItsExecutor) {
    SerialExecutor queue(loop);
    // On the loop the queue runs on, but outside any of the queue's own jobs.
    EXPECT_DEATH(touchQueueState(queue),
                 "Vell: .*touchQueueState.*ConfinementTests\\.cpp:[0-9]+\\) must run on the state's queue");
    EXPECT_DEATH(std::thread([&] { touchQueueState(loop); }).join(), "touchQueueState.*must run on the state's queue");
    EXPECT_DEATH(std::thread([] { touchMainState(); }).join(), "touchMainState.*must run on the main actor");
}

TEST(ConfinementWithoutMainLoopTest, TheMainActorCheckStopsBeforeTheMainLoopIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_FALSE(RunLoop::hasMain());
    EXPECT_DEATH(touchMainState(), "must run on the main actor");
}

}  // namespace
}  // namespace vell
