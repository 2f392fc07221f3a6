/*
 * Tests a timer that runs a callback on a serial queue at a fixed period until it is destroyed,
 * from outside or from within its own tick. Virtual time drives the ticks, and a mutex guards the
 * recorded times because the queue writes them while the test reads them.
 */
#include "Platform/Concurrency/SerialExecutor.h"
#include "Shared/Diagnostics/RepeatingTimer.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <mutex>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class RepeatingTimerTest : public test::VirtualTimeFixture {
protected:
    std::vector<Duration> ticks() {
        std::lock_guard lock(mutex_);
        return ticks_;
    }

    std::function<void()> recordTick() {
        // The start is taken when the callback is made, in the same statement as the timer, so the
        // recorded times are offsets from the timer's start.
        return [this, start = ContinuousClock::now()] {
            std::lock_guard lock(mutex_);
            ticks_.push_back(ContinuousClock::now() - start);
        };
    }

private:
    std::mutex mutex_;
    std::vector<Duration> ticks_;
};

TEST_F(RepeatingTimerTest, TicksEveryPeriodUntilDestroyed) {
    SerialExecutor queue;
    auto timer = std::make_unique<RepeatingTimer>(queue, 5s, recordTick());
    time.advance(4999ms);
    EXPECT_TRUE(ticks().empty());
    // This brings the total to exactly 15 s, so the tick due at that instant is included.
    time.advance(10001ms);
    EXPECT_THAT(ticks(), ElementsAre(5s, 10s, 15s));
    timer.reset();
    time.advance(1min);
    EXPECT_EQ(ticks().size(), 3u);
}

TEST_F(RepeatingTimerTest, ATimerDestroyedByItsOwnTickStops) {
    SerialExecutor queue;
    std::unique_ptr<RepeatingTimer> timer;
    int ticks = 0;
    timer = std::make_unique<RepeatingTimer>(queue, 5s, [&] {
        ++ticks;
        // Destroying the timer here must not wait for the running tick to end, as that tick is the
        // caller.
        timer.reset();
    });
    time.advance(1min);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace vell
