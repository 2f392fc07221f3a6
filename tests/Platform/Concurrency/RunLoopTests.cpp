#include "Platform/Concurrency/LoopThread.h"
#include "Platform/Concurrency/RunLoop.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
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

TEST_F(RunLoopTest, CountsOneWakeUpForTimersDueTogetherAndNoneWhileIdle) {
    loop.postAfter(10ms, [] {});
    loop.postAfter(10ms, [] {});
    const TimerId cancelled = loop.postAfter(20ms, [] {});
    loop.postAfter(30ms, [] {});
    loop.cancel(cancelled);
    const RunLoop::Activity before = loop.activity();

    time.advance(1min);

    const RunLoop::Activity after = loop.activity();
    EXPECT_EQ(after.timersRun - before.timersRun, 3u);
    EXPECT_EQ(after.wakeUps - before.wakeUps, 2u) << "the two timers due together run in one wake-up";

    time.advance(1min);
    EXPECT_EQ(loop.activity().wakeUps, after.wakeUps) << "an idle loop does not wake";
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

TEST_F(RunLoopTest, TimersFireInDeadlineOrderWhicheverAreCancelled) {
    constexpr int kTimers = 300;
    std::vector<int> fired;
    std::vector<std::tuple<Duration, int>> expected;
    std::vector<TimerId> ids;
    for (int i = 0; i < kTimers; ++i) {
        const auto delay = std::chrono::milliseconds((i * 7919) % 97);  // scattered, with many equal deadlines
        ids.push_back(loop.postAfter(delay, [&fired, i] { fired.push_back(i); }));
        if (i % 3 != 0) expected.emplace_back(delay, i);
    }
    for (int i = 0; i < kTimers; i += 3) loop.cancel(ids[static_cast<std::size_t>(i)]);
    std::sort(expected.begin(), expected.end());

    time.advance(100ms);

    std::vector<int> expectedOrder;
    for (const auto& [delay, i] : expected) expectedOrder.push_back(i);
    EXPECT_EQ(fired, expectedOrder);
}

TEST_F(RunLoopTest, TheIdentifierOfATimerThatRanNeverCancelsALaterOne) {
    int fired = 0;
    const auto first = loop.postAfter(1s, [&] { ++fired; });
    time.advance(1s);
    loop.postAfter(1s, [&] { ++fired; });
    loop.cancel(first);
    time.advance(1s);
    EXPECT_EQ(fired, 2);
}

TEST_F(RunLoopTest, JobsQueuedAfterOneThatThrowsRunOnTheNextPass) {
    std::vector<std::string> ran;
    loop.post([&] { ran.push_back("first"); });
    loop.post([] { throw std::runtime_error("job failed"); });
    loop.post([&] { ran.push_back("after"); });
    EXPECT_THROW(loop.runOnce(false), std::runtime_error);
    EXPECT_THAT(ran, ElementsAre("first"));
    loop.runOnce(false);
    EXPECT_THAT(ran, ElementsAre("first", "after"));
}

TEST_F(RunLoopTest, ATimerThatThrowsDoesNotLeaveTheLoopBusyForOtherThreads) {
    loop.postAfter(1s, [] { throw std::runtime_error("timer failed"); });
    EXPECT_THROW(time.advance(1s), std::runtime_error);
    std::thread other([&] { time.advance(1s); });  // settles only once this loop counts as idle
    other.join();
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

// A job's own timers take their deadlines when it ends: never before their delay from the post, in deadline order
// and, for equal deadlines, in the order posted; cancelled, from the job or from another thread while the job
// still runs, they never run; and a job that throws still leaves them to fire.
TEST(RunLoopRealTime, TimersPostedByAJobRunInOrderAndNeverEarly) {
    RunLoop loop;
    std::vector<std::string> order;
    ContinuousInstant posted;
    std::vector<Duration> firedAfter;
    loop.post([&] {
        posted = ContinuousClock::now();
        const auto record = [&](std::string name) {
            return [&, name] {
                order.push_back(name);
                firedAfter.push_back(ContinuousClock::now() - posted);
                if (order.size() == 3) loop.stop();
            };
        };
        loop.postAfter(10ms, record("b"));
        loop.postAfter(5ms, record("a"));
        loop.postAfter(10ms, record("c"));
        std::this_thread::sleep_for(2ms);
    });
    loop.postAfter(30s, [&] { loop.stop(); });  // a bound, so that a lost timer fails instead of hanging
    loop.run();
    EXPECT_THAT(order, ElementsAre("a", "b", "c"));
    ASSERT_EQ(firedAfter.size(), 3u);
    EXPECT_GE(firedAfter[0], 5ms);
    EXPECT_GE(firedAfter[1], 10ms);
}

TEST(RunLoopRealTime, TimersAJobPostedAndCancelledBeforeItEndedNeverRun) {
    RunLoop loop;
    bool cancelledRan = false;
    loop.post([&] {
        const auto here = loop.postAfter(1ms, [&] { cancelledRan = true; });
        loop.cancel(here);
        const auto there = loop.postAfter(1ms, [&] { cancelledRan = true; });
        std::thread([&] { loop.cancel(there); }).join();
    });
    loop.postAfter(20ms, [&] { loop.stop(); });
    loop.run();
    EXPECT_FALSE(cancelledRan);
}

// The owning thread's timers and other threads' run in one deadline order, and one the owner posted that another
// thread cancels before it is due never runs, its job gone once the loop has looked at its timers again.
TEST(RunLoopRealTime, OwnAndOtherThreadsTimersRunByDeadlineAndAnOwnTimerCancelledElsewhereNeverRuns) {
    RunLoop loop;
    std::vector<std::string> order;
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watched = captured;
    const auto cancelled = loop.postAfter(15ms, [&order, captured = std::move(captured)] { order.push_back("cancelled"); });
    // Each post comes after the one before it, so the deadlines' order holds however slowly the threads start.
    std::thread([&] {
        loop.postAfter(5ms, [&] { order.push_back("other 5"); });
        loop.cancel(cancelled);
    }).join();
    loop.postAfter(10ms, [&] { order.push_back("own 10"); });
    std::thread([&] {
        loop.postAfter(20ms, [&] {
            order.push_back("other 20");
            loop.stop();
        });
    }).join();
    const auto bound = loop.postAfter(30s, [&] { loop.stop(); });
    loop.run();
    loop.cancel(bound);
    EXPECT_THAT(order, ElementsAre("other 5", "own 10", "other 20"));
    EXPECT_TRUE(watched.expired());
}

TEST(RunLoopRealTime, ATimerPostedByAJobThatThrowsStillFires) {
    RunLoop loop;
    bool fired = false;
    loop.post([&] {
        loop.postAfter(1ms, [&] {
            fired = true;
            loop.stop();
        });
        throw std::runtime_error("job failed");
    });
    EXPECT_THROW(loop.runOnce(false), std::runtime_error);
    const auto bound = loop.postAfter(30s, [&] { loop.stop(); });
    loop.run();
    loop.cancel(bound);
    EXPECT_TRUE(fired);
}

TEST(RunLoopRealTime, AJobWaitingOnItsLoopIsWokenByATimerItPosted) {
    RunLoop loop;
    bool fired = false;
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::atomic<bool> boundReached = false;
    // A bound, so that a wait no timer ends fails instead of hanging: a post wakes the loop after 30 s.
    std::thread bound([&] {
        std::unique_lock lock(mutex);
        if (released.wait_for(lock, 30s, [&] { return done; })) return;
        boundReached = true;
        loop.post([] {});
    });
    loop.post([&] {
        loop.postAfter(1ms, [&] { fired = true; });
        while (!fired) loop.runOnce(true);
    });
    loop.runOnce(false);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_one();
    bound.join();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(boundReached) << "the timer did not wake the job's wait";
}

// Another thread's post, timer or stop must reach a loop that is blocked or deciding to block, however the two
// interleave. Bounded waits only turn a lost wake-up into a failure instead of a hang.
class RunLoopWakeUpTest : public ::testing::Test {
protected:
    static constexpr auto kBound = std::chrono::seconds(30);

    template <class T>
    static bool arrives(std::future<T>& future) {
        return future.wait_for(kBound) == std::future_status::ready;
    }
};

TEST_F(RunLoopWakeUpTest, RoundTripsBetweenTwoLoopsNeverStall) {
    constexpr int kRoundTrips = 5000;
    LoopThread here("test.here");
    LoopThread there("test.there");
    std::promise<void> done;
    std::function<void(int)> bounce = [&](int left) {
        if (left == 0) {
            done.set_value();
            return;
        }
        auto& next = RunLoop::current() == &here.loop() ? there.loop() : here.loop();
        next.post([&bounce, left] { bounce(left - 1); });
    };
    here.loop().post([&] { bounce(2 * kRoundTrips); });
    auto finished = done.get_future();
    EXPECT_TRUE(arrives(finished));
}

// The plumbing's runtime stops its thread at exit while a job of the thread may still reach the thread through
// its owner; the owner must stay whole until the job is done.
TEST_F(RunLoopWakeUpTest, StoppingWaitsForTheJobUnderWayWhichStillReachesTheThread) {
    auto owner = std::make_unique<LoopThread>("test.loop");
    std::promise<void> started;
    std::promise<void> stopping;
    std::atomic<bool> reachedItsLoop = false;
    owner->loop().post([&, go = stopping.get_future().share()] {
        started.set_value();
        go.wait();
        reachedItsLoop = owner->loop().isCurrent();
    });
    auto running = started.get_future();
    ASSERT_TRUE(arrives(running));
    stopping.set_value();
    owner->stop();
    EXPECT_TRUE(reachedItsLoop);
    owner->stop();
}

// What else the loop waits for decides where it blocks: on its futex with nothing else, in epoll with a descriptor
// or a kernel timer, and from one wait to the next when its jobs change that.
enum class AlsoWaitingFor { nothing, aWatchedDescriptor, aTimerAnHourOut, aWatchEveryOtherJobTogglesOn };

class RunLoopWakeUpWhileWaitingTest : public RunLoopWakeUpTest,
                                      public ::testing::WithParamInterface<AlsoWaitingFor> {
protected:
    void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
    void TearDown() override {
        close(fds_[0]);
        close(fds_[1]);
    }

    // On the loop's thread, before and after each posted job.
    void prepare(RunLoop& loop) {
        if (GetParam() == AlsoWaitingFor::aWatchedDescriptor) watch(loop);
        if (GetParam() == AlsoWaitingFor::aTimerAnHourOut) loop.postAfter(std::chrono::hours(1), [] {});
    }
    void afterEachJob(RunLoop& loop) {
        if (GetParam() != AlsoWaitingFor::aWatchEveryOtherJobTogglesOn) return;
        if (watch_ != 0) {
            loop.unwatch(watch_);
            watch_ = 0;
        } else {
            watch(loop);
        }
    }
private:
    void watch(RunLoop& loop) { watch_ = loop.watch(fds_[0], FdEvents::readable, [](FdEvents) {}); }

    int fds_[2] = {-1, -1};
    WatchId watch_ = 0;  // the loop thread's
};

TEST_P(RunLoopWakeUpWhileWaitingTest, PostsFromManyThreadsAsTheLoopGoesToSleepAllRun) {
    constexpr int kThreads = 4;
    constexpr int kPostsEach = 2000;
    LoopThread loop("test.loop");
    auto prepared = std::make_shared<std::promise<void>>();
    auto ready = prepared->get_future();
    loop.loop().post([&, prepared] {
        prepare(loop.loop());
        prepared->set_value();
    });
    ASSERT_TRUE(arrives(ready));
    std::vector<std::thread> posters;
    std::atomic<int> stalled = 0;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < kPostsEach; ++i) {
                auto ran = std::make_shared<std::promise<void>>();
                auto future = ran->get_future();
                loop.loop().post([&, ran] {
                    afterEachJob(loop.loop());
                    ran->set_value();
                });
                if (!arrives(future)) {
                    ++stalled;
                    return;
                }
            }
        });
    }
    for (auto& poster : posters) poster.join();
    EXPECT_EQ(stalled.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(WhereTheLoopBlocks, RunLoopWakeUpWhileWaitingTest,
                         ::testing::Values(AlsoWaitingFor::nothing, AlsoWaitingFor::aWatchedDescriptor,
                                           AlsoWaitingFor::aTimerAnHourOut,
                                           AlsoWaitingFor::aWatchEveryOtherJobTogglesOn));

// A stop that finds the loop awake leaves its wake-up for the loop's next wait, wherever that blocks. The loop's job
// ends as the stop begins, so that the two meet on either side of the loop's going to sleep.
TEST_F(RunLoopWakeUpTest, StopFromAnotherThreadAsTheLoopGoesToSleepEndsIt) {
    constexpr int kLoops = 300;
    int unstopped = 0;
    for (int i = 0; i < kLoops && unstopped == 0; ++i) {
        LoopThread loop("test.loop");
        std::atomic<bool> stopping = false;
        loop.loop().post([&] {
            while (!stopping.load()) std::this_thread::yield();
        });
        auto stopped = std::async(std::launch::async, [&] {
            stopping = true;
            loop.stop();
        });
        if (!arrives(stopped)) {
            ++unstopped;
            loop.loop().post([] {});  // a lost stop is seen at the next wake-up: a failure, not a hang
        }
    }
    EXPECT_EQ(unstopped, 0);
}

TEST_F(RunLoopWakeUpTest, TimersAddedFromAnotherThreadFireOnTheRealClock) {
    LoopThread loop("test.loop");
    // The loop sleeps with its kernel timer armed an hour out; an earlier timer must wake it to re-arm.
    loop.loop().postAfter(std::chrono::hours(1), [] {});
    std::promise<void> sooner;
    loop.loop().postAfter(1ms, [&] { sooner.set_value(); });
    auto fired = sooner.get_future();
    EXPECT_TRUE(arrives(fired));

    // Cancelling the timer the kernel is armed for leaves the next one to fire when due.
    std::promise<void> later;
    const auto cancelled = loop.loop().postAfter(5ms, [] {});
    loop.loop().postAfter(10ms, [&] { later.set_value(); });
    loop.loop().cancel(cancelled);
    auto laterFired = later.get_future();
    EXPECT_TRUE(arrives(laterFired));
}

// Another event loop (Qt's) drives this one by polling its descriptor and calling runOnce(false).
class DrivenRunLoopTest : public ::testing::Test {
protected:
    bool readableWithin(std::chrono::milliseconds bound) {
        pollfd descriptor{loop.pollDescriptor(), POLLIN, 0};
        return ::poll(&descriptor, 1, static_cast<int>(bound.count())) == 1;
    }
    bool readableNow() { return readableWithin(0ms); }

    RunLoop loop;
};

TEST_F(DrivenRunLoopTest, DescriptorIsReadableWhileWorkWaitsAndOnlyThen) {
    loop.runOnce(false);
    EXPECT_FALSE(readableNow()) << "an idle loop would keep its driver spinning";

    bool posted = false;
    std::thread([&] { loop.post([&] { posted = true; }); }).join();
    EXPECT_TRUE(readableWithin(30s));
    loop.runOnce(false);
    EXPECT_TRUE(posted);
    EXPECT_FALSE(readableNow());

    // A chain of jobs longer than one pass leaves work behind, and says so.
    int depth = 0;
    std::function<void()> chain = [&] {
        if (++depth < 5) loop.post(chain);
    };
    loop.post(chain);
    loop.runOnce(false);
    EXPECT_TRUE(readableNow());
    while (readableNow()) loop.runOnce(false);
    EXPECT_EQ(depth, 5);

    // On a loaded machine the delay may pass before the first pass, which then runs the timer itself.
    bool fired = false;
    loop.postAfter(20ms, [&] { fired = true; });
    loop.runOnce(false);
    if (!fired) {
        EXPECT_TRUE(readableWithin(30s)) << "the timer was never armed";
        loop.runOnce(false);
    }
    EXPECT_TRUE(fired);
    EXPECT_FALSE(readableNow());
}

}  // namespace
}  // namespace vell
