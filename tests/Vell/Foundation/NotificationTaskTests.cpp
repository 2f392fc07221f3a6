/*
 * Checks that a task turns posts of one notification into calls of a handler, delayed by an
 * interval and never run side by side. Posts and clock steps both let the loop run until idle, and
 * the handler records the virtual time at which each call starts.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Vell/Foundation/NotificationTask.h"
#include "Vell/Foundation/TaskTimeoutError.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// A notification turned into debounced calls of a handler, in virtual time.
class NotificationTaskTest : public test::VirtualTimeFixture {
protected:
    // A cancelled task ends when its loop runs next.
    ~NotificationTaskTest() override {
        // This runs before the members are destroyed, so the handler, which captures the fixture,
        // can still reach them while the task winds down.
        task.cancel();
        time.runUntilIdle();
    }

    void post(int times = 1) {
        for (int index = 0; index < times; ++index) center.post("changed");
        time.runUntilIdle();
    }
    void advance(Duration duration) {
        time.advance(duration);
        time.runUntilIdle();
    }
    Duration elapsed() const { return ContinuousClock::now() - start; }

    NotificationCenter center{loop};
    const ContinuousInstant start = ContinuousClock::now();
    std::vector<Duration> calls;
    Duration handlerTakes{};
    int running = 0;
    int overlapping = 0;
    // Declared last because it starts with the centre and its handler uses the members above,
    // which must be initialised by then.
    TaskHandle<void> task = notificationTask(center, "changed", 1s, [this]() -> Task<void> {
        calls.push_back(elapsed());
        // Adds 1 only if an earlier call is still inside its sleep, since the comparison sees the
        // value from before the increment.
        overlapping += running++ > 0;
        co_await sleep(handlerTakes);
        --running;
    });
};

TEST_F(NotificationTaskTest, ABurstOfPostsMakesOneCallTheIntervalAfterItsLast) {
    for (int index = 0; index < 5; ++index) {
        post();
        advance(60ms);
    }
    // The posts fall at 0, 60, 120, 180 and 240 ms and the loop ends at 300 ms. Adding 939 ms
    // gives 1239 ms, one short of the call due at 1240 ms.
    advance(1s - 61ms);
    EXPECT_TRUE(calls.empty());
    advance(1ms);
    EXPECT_THAT(calls, ElementsAre(240ms + 1s));
}

TEST_F(NotificationTaskTest, CallsNeverOverlapAndPostsDuringACallMakeOneMoreAfterIt) {
    handlerTakes = 3s;
    post();
    advance(1s);
    advance(500ms);
    post(3);
    advance(10s);
    // The first call runs from 1 s to 4 s. The posts at 1.5 s would be due at 2.5 s, but wait for
    // its end and share one call.
    EXPECT_THAT(calls, ElementsAre(1s, 4s)) << "the second waits for the first to end";
    EXPECT_EQ(overlapping, 0);
}

TEST_F(NotificationTaskTest, CancellingStopsTheObservingAndLaterPostsStartNothing) {
    post();
    task.cancel();
    advance(2s);
    post(2);
    advance(2s);
    EXPECT_TRUE(calls.empty());
}

TEST(TaskTimeoutErrorTest, ShowsItsTextAsItsDescriptionAndAsItsErrorText) {
    const TaskTimeoutError error;
    EXPECT_EQ(error.description(), "Task timed out before completion");
    EXPECT_STREQ(error.what(), "Task timed out before completion");
}

}  // namespace
}  // namespace vell
