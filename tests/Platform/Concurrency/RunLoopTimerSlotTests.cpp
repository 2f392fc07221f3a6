#include "Platform/Concurrency/LoopThread.h"
#include "Platform/Concurrency/RunLoop.h"

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Each test runs its loop on the test thread in real time, where the loop's own timers live in a queue of their own;
// a timer bounds every run so that a lost timer fails instead of hanging.
constexpr auto kBound = 30s;

void runUntilStopped(RunLoop& loop) {
    const auto bound = loop.postAfter(kBound, [&loop] { loop.stop(); });
    loop.run();
    loop.cancel(bound);
}

// A slot freed by a cancel (or by its timer running) is taken by the next timer; the old identifier must not reach
// the new timer, wherever the two were posted from and whoever cancels the old one again.
TEST(RunLoopTimerSlots, AnOldIdentifierNeverCancelsTheTimerThatReusesItsSlot) {
    struct Case {
        const char* name;
        // Posts the first timer, lets it go (cancelled or run), and returns its identifier.
        std::function<TimerId(RunLoop&)> retireFirst;
        bool byAJob;
        bool cancelAgainFromAnotherThread;
    };
    const auto postedAndCancelledHere = [](RunLoop& loop) {
        const auto first = loop.postAfter(10s, [] { FAIL() << "the cancelled timer ran"; });
        loop.cancel(first);
        return first;
    };
    const std::vector<Case> cases = {
        {"posted and cancelled by a job", postedAndCancelledHere, true, false},
        {"posted and cancelled by a job, cancelled again from another thread", postedAndCancelledHere, true, true},
        {"posted and cancelled outside a job", postedAndCancelledHere, false, false},
        {"run, then cancelled from another thread",
         [](RunLoop& loop) {
             bool ran = false;
             const auto first = loop.postAfter(0s, [&ran] { ran = true; });
             while (!ran) loop.runOnce(true);
             return first;
         },
         false, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        RunLoop loop;
        bool secondRan = false;
        const auto postBoth = [&] {
            const TimerId first = testCase.retireFirst(loop);
            loop.postAfter(1ms, [&] {
                secondRan = true;
                loop.stop();
            });
            if (testCase.cancelAgainFromAnotherThread) {
                std::thread([&loop, first] { loop.cancel(first); }).join();
            } else {
                loop.cancel(first);
            }
        };
        if (testCase.byAJob) {
            loop.post(postBoth);
        } else {
            postBoth();
        }
        runUntilStopped(loop);
        EXPECT_TRUE(secondRan);
    }
}

// A job's captures go exactly once, when its timer has run or as its cancel returns, whatever they take to keep:
// plain bytes, a destructor, more room than a slot has, or a capture that can only be moved.
TEST(RunLoopTimerSlots, AJobsCapturesGoOnceWhenItsTimerRunsOrAsItIsCancelled) {
    struct Case {
        const char* name;
        std::function<TimerId(RunLoop&, std::shared_ptr<int>, int& runs)> post;
    };
    const std::vector<Case> cases = {
        {"a shared pointer",
         [](RunLoop& loop, std::shared_ptr<int> token, int& runs) {
             return loop.postAfter(1ms, [token, &runs] { runs += *token; });
         }},
        {"more than a slot holds",
         [](RunLoop& loop, std::shared_ptr<int> token, int& runs) {
             std::array<std::shared_ptr<int>, 8> copies;
             copies.fill(token);
             return loop.postAfter(1ms, [copies, &runs] { runs += *copies.back(); });
         }},
        {"a capture that can only be moved",
         [](RunLoop& loop, std::shared_ptr<int> token, int& runs) {
             auto owned = std::make_unique<std::shared_ptr<int>>(std::move(token));
             return loop.postAfter(1ms, [owned = std::move(owned), &runs] { runs += **owned; });
         }},
        {"a std::function",
         [](RunLoop& loop, std::shared_ptr<int> token, int& runs) {
             return loop.postAfter(1ms, Job([token, &runs] { runs += *token; }));
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        RunLoop loop;
        int runs = 0;
        auto ranToken = std::make_shared<int>(1);
        auto cancelledToken = std::make_shared<int>(100);
        const std::weak_ptr<int> ranWatched = ranToken;
        const std::weak_ptr<int> cancelledWatched = cancelledToken;
        loop.post([&] {
            testCase.post(loop, std::move(ranToken), runs);
            const auto cancelled = testCase.post(loop, std::move(cancelledToken), runs);
            loop.cancel(cancelled);
            EXPECT_TRUE(cancelledWatched.expired()) << "the cancelled job is still kept";
            loop.postAfter(5ms, [&] { loop.stop(); });
        });
        runUntilStopped(loop);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(ranWatched.expired()) << "the job that ran is still kept";
    }
}

// A timer's job changes the queue it was taken from: it posts timers, cancels one posted in the same job as a later
// one of its own, and cancels one due in the same batch as itself, which must then not run.
TEST(RunLoopTimerSlots, ATimerThatPostsAndCancelsTimersLeavesTheRestInOrder) {
    RunLoop loop;
    std::vector<std::string> order;
    TimerId dueWithFirst = 0;
    loop.post([&] {
        loop.postAfter(1ms, [&] {
            order.push_back("first");
            loop.cancel(dueWithFirst);
            const auto dropped = loop.postAfter(1ms, [&] { order.push_back("dropped"); });
            loop.postAfter(2ms, [&] {
                order.push_back("later");
                loop.stop();
            });
            loop.postAfter(1ms, [&] { order.push_back("sooner"); });
            loop.cancel(dropped);
        });
        dueWithFirst = loop.postAfter(1ms, [&] { order.push_back("due with first"); });
    });
    runUntilStopped(loop);
    EXPECT_THAT(order, ElementsAre("first", "sooner", "later"));
}

// Another thread cancels the loop's own timers just as they come due: each runs at most once, and every job is let
// go, run or cancelled, once the loop has looked at its timers again.
TEST(RunLoopTimerSlots, OwnTimersCancelledFromAnotherThreadAsTheyComeDueRunAtMostOnce) {
    constexpr int kTimers = 2000;
    LoopThread thread("test.timers");
    RunLoop& loop = thread.loop();
    std::vector<std::atomic<int>> runs(kTimers);
    std::vector<std::weak_ptr<int>> watched(kTimers);
    for (int i = 0; i < kTimers; ++i) {
        std::promise<TimerId> posted;
        loop.post([&, i] {
            auto token = std::make_shared<int>(i);
            watched[static_cast<std::size_t>(i)] = token;
            posted.set_value(loop.postAfter(Duration(i % 3), [&runs, i, token] { ++runs[static_cast<std::size_t>(i)]; }));
        });
        loop.cancel(posted.get_future().get());
    }
    std::promise<void> looked;
    loop.post([&] { loop.postAfter(0s, [&] { looked.set_value(); }); });
    ASSERT_EQ(looked.get_future().wait_for(kBound), std::future_status::ready);
    std::promise<int> kept;
    loop.post([&] {
        int count = 0;
        for (const auto& token : watched) count += token.expired() ? 0 : 1;
        kept.set_value(count);
    });
    EXPECT_EQ(kept.get_future().get(), 0) << "jobs kept after their timers were cancelled or ran";
    for (const auto& count : runs) EXPECT_LE(count.load(), 1);
}

}  // namespace
}  // namespace vell
