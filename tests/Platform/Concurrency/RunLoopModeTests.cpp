/*
 * Checks that default-mode work on a RunLoop is held back while the loop tracks, from
 * beginTracking() to the matching endTracking(), and that common work is not. Each test queues
 * labelled jobs or timers, moves virtual time, and compares the labels in order with what should
 * have run by then. After endTracking() the tests run the loop again before expecting the held
 * work.
 */
#include "Platform/Concurrency/LoopThread.h"
#include "Platform/Concurrency/RunLoop.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <future>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RunLoopModeTest : public test::VirtualTimeFixture {
protected:
    Job record(std::string what) {
        return [this, what = std::move(what)] { order.push_back(what); };
    }

    std::vector<std::string> order;
};

TEST_F(RunLoopModeTest, DefaultModeWorkWaitsWhileAMenuTracksAndRunsInTheOrderItCameDue) {
    loop.postAfter(20ms, record("default timer 20"), RunLoopMode::defaultMode);
    loop.postAfter(10ms, record("default timer 10"), RunLoopMode::defaultMode);
    loop.beginTracking();
    loop.post(record("default job"), RunLoopMode::defaultMode);
    loop.post(record("common job"), RunLoopMode::common);
    loop.postAfter(15ms, record("common timer 15"), RunLoopMode::common);
    // Posted without a mode, it still runs during tracking, as common work does.
    loop.postAfter(5ms, record("plain timer 5"));

    time.advance(30ms);
    EXPECT_THAT(order, ElementsAre("common job", "plain timer 5", "common timer 15"));
    EXPECT_TRUE(loop.isTracking());

    loop.endTracking();
    EXPECT_FALSE(loop.isTracking());
    time.runUntilIdle();
    // Held work runs by when it came due, not by when it was posted: the job at 0ms, then the
    // timers at 10ms and 20ms, although the 20ms one was posted first.
    EXPECT_THAT(order, ElementsAre("common job", "plain timer 5", "common timer 15", "default job",
                                   "default timer 10", "default timer 20"));
}

TEST_F(RunLoopModeTest, WithoutTrackingDefaultModeWorkRunsAsCommonWorkDoes) {
    loop.post(record("default job"), RunLoopMode::defaultMode);
    loop.postAfter(10ms, record("default timer"), RunLoopMode::defaultMode);
    time.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("default job"));
    time.advance(10ms - 1ns);
    EXPECT_EQ(order.size(), 1u) << "a timer ran early";
    time.advance(1ns);
    EXPECT_THAT(order, ElementsAre("default job", "default timer"));
}

TEST_F(RunLoopModeTest, NestedTrackingReleasesTheWorkOnlyWhenTheOutermostEnds) {
    loop.beginTracking();
    loop.beginTracking();  // a submenu
    loop.post(record("default job"), RunLoopMode::defaultMode);
    time.runUntilIdle();
    loop.endTracking();
    time.runUntilIdle();
    EXPECT_THAT(order, IsEmpty()) << "ran while the outer menu still tracked";
    loop.endTracking();
    time.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("default job"));
}

TEST_F(RunLoopModeTest, AHeldTimerCanStillBeCancelledUntilItRuns) {
    loop.beginTracking();
    const TimerId cancelled = loop.postAfter(10ms, record("cancelled"), RunLoopMode::defaultMode);
    loop.postAfter(10ms, record("kept"), RunLoopMode::defaultMode);
    // Both timers come due here but stay held, so the cancel below meets one that is past its
    // deadline and has not run.
    time.advance(10ms);
    loop.cancel(cancelled);
    loop.endTracking();
    time.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("kept"));
}

TEST_F(RunLoopModeTest, AHeldJobThatOpensAMenuHoldsTheRestUntilThatMenuCloses) {
    loop.beginTracking();
    loop.post(
        [&] {
            order.push_back("opens a menu");
            loop.beginTracking();
        },
        RunLoopMode::defaultMode);
    loop.post(record("second"), RunLoopMode::defaultMode);
    time.runUntilIdle();
    // Releases both jobs, but the first begins tracking again as it runs, so the loop has to look
    // at the mode before each held job and not once for the batch.
    loop.endTracking();
    time.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("opens a menu"));
    loop.endTracking();
    time.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("opens a menu", "second"));
}

TEST_F(RunLoopModeTest, DefaultModeWorkPostedFromAnotherThreadWaitsForTracking) {
    loop.beginTracking();
    LoopThread other("poster");
    std::promise<void> posted;
    other.loop().post([&] {
        loop.post(record("from another thread"), RunLoopMode::defaultMode);
        posted.set_value();
    });
    // Makes sure the post has happened while the loop tracks; without it an empty order could just
    // mean the job had not been posted yet.
    posted.get_future().wait();
    time.runUntilIdle();
    EXPECT_THAT(order, IsEmpty());
    loop.endTracking();
    time.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("from another thread"));
}

}  // namespace
}  // namespace vell
