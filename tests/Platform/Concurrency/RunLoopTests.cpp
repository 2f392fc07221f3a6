#include "Platform/Concurrency/LoopThread.h"
#include "Platform/Concurrency/RunLoop.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class RunLoopTest : public test::VirtualTimeFixture {};

TEST_F(RunLoopTest, RunsPostedJobsInOrderAndTimersByDeadline) {
    std::vector<std::string> order;
    loop.postAfter(30ms, [&] { order.push_back("timer 30"); });
    loop.postAfter(10ms, [&] { order.push_back("timer 10a"); });
    loop.postAfter(10ms, [&] { order.push_back("timer 10b"); });
    loop.post([&] { order.push_back("job 1"); });
    loop.post([&] { order.push_back("job 2"); });

    time.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("job 1", "job 2"));

    time.advance(10ms);
    EXPECT_THAT(order, ElementsAre("job 1", "job 2", "timer 10a", "timer 10b"));

    time.advance(19ms);
    EXPECT_EQ(order.size(), 4u) << "a timer ran early";
    time.advance(1ms);
    EXPECT_EQ(order.back(), "timer 30");
}

TEST_F(RunLoopTest, TimersScheduledByTimersRunWithinTheSameAdvance) {
    std::vector<Duration> firedAt;
    const auto start = ContinuousClock::now();
    std::function<void()> backOff = [&] {
        firedAt.push_back(ContinuousClock::now() - start);
        if (firedAt.size() < 4) loop.postAfter(seconds(30.0 * static_cast<double>(firedAt.size())), backOff);
    };
    loop.postAfter(0s, backOff);

    time.advance(300s);

    EXPECT_THAT(firedAt, ElementsAre(0s, 30s, 90s, 180s));
    EXPECT_EQ(ContinuousClock::now() - start, 300s);
}

TEST_F(RunLoopTest, CancelledTimerNeverRuns) {
    bool fired = false;
    const auto timer = loop.postAfter(5s, [&] { fired = true; });
    loop.cancel(timer);
    loop.cancel(timer);  // a second cancel, and unknown ids, are harmless
    loop.cancel(12345);
    time.advance(10s);
    EXPECT_FALSE(fired);
}

TEST_F(RunLoopTest, CancellingATimerWhoseJobPostsWhenDestroyedDoesNotDeadlock) {
    struct PostsOnDestruction {
        RunLoop& loop;
        bool& ran;
        ~PostsOnDestruction() {
            loop.post([&ran = ran] { ran = true; });
        }
    };
    bool ran = false;
    auto guard = std::make_shared<PostsOnDestruction>(PostsOnDestruction{loop, ran});
    const auto timer = loop.postAfter(1s, [guard] {});
    guard.reset();
    loop.cancel(timer);  // drops the last reference, whose destructor posts to this same loop
    time.runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, WallClockMovesWithContinuousClock) {
    const auto wallBefore = WallClock::now();
    time.advance(90min);
    EXPECT_EQ(WallClock::now() - wallBefore, 90min);

    time.setWallTime(wallBefore);  // the user set the clock back; the continuous clock does not care
    const auto continuousBefore = ContinuousClock::now();
    time.advance(1s);
    EXPECT_EQ(ContinuousClock::now() - continuousBefore, 1s);
    EXPECT_EQ(WallClock::now(), wallBefore + 1s);
}

TEST_F(RunLoopTest, WatchedDescriptorCallsHandlerUntilUnwatched) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    WatchId watch = 0;
    watch = loop.watch(fds[0], FdEvents::readable, [&](FdEvents) {
        char c;
        if (read(fds[0], &c, 1) == 1) received.push_back(c);
        if (received.size() == 2) loop.unwatch(watch);
    });

    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    while (received.size() < 2) loop.runOnce(true);
    ASSERT_EQ(write(fds[1], "c", 1), 1);
    loop.runUntilIdle();

    EXPECT_EQ(received, "ab");
    close(fds[0]);
    close(fds[1]);
}

TEST_F(RunLoopTest, WorkOnAnotherLoopThreadIsWaitedForInVirtualTime) {
    LoopThread other("test.other");
    std::vector<int> seen;
    other.loop().postAfter(2s, [&] { loop.post([&] { seen.push_back(2); }); });
    other.loop().post([&] { loop.post([&] { seen.push_back(1); }); });

    time.runUntilIdle();
    EXPECT_THAT(seen, ElementsAre(1));
    time.advance(2s);
    EXPECT_THAT(seen, ElementsAre(1, 2));
}

TEST_F(RunLoopTest, MainLoopIsCurrentOnlyOnItsThread) {
    EXPECT_TRUE(loop.isCurrent());
    EXPECT_EQ(&RunLoop::main(), &loop);
    LoopThread other("test.other");
    std::promise<bool> answer;
    other.loop().post([&] { answer.set_value(RunLoop::main().isCurrent()); });
    EXPECT_FALSE(answer.get_future().get());
}

TEST(RunLoopRealTime, StopFromAnotherThreadEndsRun) {
    RunLoop loop;
    std::thread stopper([&] { loop.post([&] { loop.stop(); }); });
    loop.run();
    stopper.join();
    SUCCEED();
}

TEST(RunLoopRealTime, TimerFiresOnTheRealClock) {
    RunLoop loop;
    const auto start = ContinuousClock::now();
    loop.postAfter(5ms, [&] { loop.stop(); });
    loop.run();
    EXPECT_GE(ContinuousClock::now() - start, 5ms);
}

}  // namespace
}  // namespace vell
