/*
 * Checks how withTimeout races an operation against a limit, on virtual time that the tests
 * advance themselves. They wrap a sleeping task, start it on the fixture's loop, advance to the
 * moment that should decide the race and then read the handle. What comes out is the operation's
 * own value or error, TaskTimeoutError at the limit, or CancellationError when the caller is
 * cancelled.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Foundation/WithTimeout.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vell {
namespace {

using namespace std::chrono_literals;

class WithTimeoutTest : public test::VirtualTimeFixture {
protected:
    bool operationCancelled = false;

    // Sleeps for `duration`, then answers `value`; notes being cancelled on the way.
    Task<int> slowValue(Duration duration, int value) {
        try {
            co_await sleep(duration);
        } catch (const CancellationError&) {
            operationCancelled = true;
            // Rethrown so that the operation still ends as cancelled; swallowed here, it would run
            // on to co_return and answer `value`.
            throw;
        }
        co_return value;
    }

    Task<int> failingAfter(Duration duration) {
        co_await sleep(duration);
        throw std::logic_error("operation failed");
    }
};

TEST_F(WithTimeoutTest, AnOperationThatEndsFirstGivesItsValue) {
    auto handle = startTask(loop, withTimeout(5s, std::nullopt, slowValue(2s, 42)));
    time.advance(2s);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(handle.result(), 42);
    // Goes on from 2s to 12s, past the 5s limit, to show that the losing timer no longer touches
    // the operation.
    time.advance(10s);
    EXPECT_FALSE(operationCancelled);
}

TEST_F(WithTimeoutTest, ATimerToleranceNeverLengthensTheRace) {
    auto handle = startTask(loop, withTimeout(5s, 2s, slowValue(1h, 1)));
    // Were the tolerance added to the limit, the race could last until 7s; it must be over at 5s.
    time.advance(5s);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_THROW(handle.result(), TaskTimeoutError);
}

TEST_F(WithTimeoutTest, AnOperationErrorBeforeTheLimitIsItsOwn) {
    auto handle = startTask(loop, withTimeout(5s, std::nullopt, failingAfter(1s)));
    time.advance(1s);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_THROW(handle.result(), std::logic_error);
}

TEST_F(WithTimeoutTest, TheLimitCancelsTheOperationAndThrowsTheTimeOut) {
    auto handle = startTask(loop, withTimeout(5s, std::nullopt, slowValue(1h, 1)));
    time.advance(5s - 1ms);
    EXPECT_FALSE(handle.isFinished());
    time.advance(1ms);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_TRUE(operationCancelled) << "the operation is stopped, not abandoned";
    try {
        handle.result();
        ADD_FAILURE() << "no time-out";
    } catch (const TaskTimeoutError& error) {
        EXPECT_EQ(error.description(), "Task timed out before completion");
    }
}

TEST_F(WithTimeoutTest, CancellingTheCallerCancelsBothSides) {
    auto handle = startTask(loop, withTimeout(5s, std::nullopt, slowValue(1h, 1)));
    // Lets slowValue enter its try block first, since a cancellation before that could not set
    // operationCancelled.
    time.runUntilIdle();
    handle.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(handle.isFinished());
    EXPECT_TRUE(operationCancelled);
    EXPECT_THROW(handle.result(), CancellationError);
}

TEST_F(WithTimeoutTest, WorksForOperationsWithoutAValue) {
    const auto pause = [](Duration duration) -> Task<void> { co_await sleep(duration); };
    auto quick = startTask(loop, withTimeout(1s, std::nullopt, pause(10ms)));
    auto slow = startTask(loop, withTimeout(1s, std::nullopt, pause(2s)));
    // One step decides both races: 10ms lies inside the limit of 1s, 2s lies beyond it.
    time.advance(1s);
    EXPECT_NO_THROW(quick.result());
    EXPECT_THROW(slow.result(), TaskTimeoutError);
}

}  // namespace
}  // namespace vell
