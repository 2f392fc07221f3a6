/*
 * Checks when an application is asked for its extras menu bar and what its record keeps of the
 * answer. Each test launches simulated applications, moves the clock forward and calls the probe
 * of the cache, then reads the record's misses, retry time or bar. A found bar is kept for good, a
 * miss starts a growing wait, and an application that cannot be asked at the moment leaves the
 * record as it was.
 */
#include "tests/Pellis/SourcePIDCacheFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

class ExtrasMenuBarProbeTest : public SourcePIDCacheTest {
protected:
    ExtrasMenuBarProbeTest() { startCache(); }

    // Probes the application's record `wait` from now.
    std::optional<lorvick::UIElement> probeAfter(sim::Pid pid, Duration wait = 0s) {
        // The clock moves before the probe and stays there, so the waits of successive calls add
        // up.
        time.advance(wait);
        return cache->probe()(*recordFor(pid));
    }
    int missesOf(sim::Pid pid) const { return recordFor(pid)->state().consecutiveMisses; }
};

TEST_F(ExtrasMenuBarProbeTest, AFoundBarIsKeptAndNeverAskedForAgain) {
    const sim::Pid pid = launchWithItems("com.example.items", {"status"});
    const auto bar = probeAfter(pid);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->pid(), pid);

    // With the item gone and the application unresponsive, a fresh request could not give this bar
    // again.
    world.removeStatusItem(world.statusItems().back().id);
    world.setUnresponsive(pid, true);
    EXPECT_EQ(probeAfter(pid, 1s), bar) << "answered from the record, without asking the application";
    const auto state = recordFor(pid)->state();
    EXPECT_EQ(state.consecutiveMisses, 0);
    EXPECT_FALSE(state.retryAfter);
}

// An application without status items is probed at once, then not before 5, 30, 120 and from the fourth miss
// on 300 seconds have passed since its last miss.
TEST_F(ExtrasMenuBarProbeTest, MissesWaitFiveThirtyOneHundredTwentyThenThreeHundredSeconds) {
    const sim::Pid pid = launchWithItems("com.example.itemless");
    // Each wait is tried twice: 1 ms early, where the count must stay, and at the exact moment,
    // where it must rise. The early probe must not restart the wait either: after the first miss,
    // 4.999 s and then 1 ms more are enough for the second.
    const struct {
        Duration wait;
        int missesAfter;
    } steps[] = {
        {0s, 1}, {5s - 1ms, 1}, {1ms, 2}, {30s - 1ms, 2}, {1ms, 3}, {120s - 1ms, 3},
        {1ms, 4}, {300s - 1ms, 4}, {1ms, 5}, {300s - 1ms, 5}, {1ms, 6},
    };
    for (const auto& step : steps) {
        EXPECT_FALSE(probeAfter(pid, step.wait));
        EXPECT_EQ(missesOf(pid), step.missesAfter) << "after " << toSeconds(step.wait) << " s";
    }
}

TEST_F(ExtrasMenuBarProbeTest, AnApplicationThatLaterShowsItemsIsFoundAfterItsBackOff) {
    const sim::Pid pid = launchWithItems("com.example.late");
    EXPECT_FALSE(probeAfter(pid));
    addItem(pid, "status");
    // The item is already there, but only 4 of the 5 seconds have passed; one more second lets the
    // probe through, and finding the bar sets the count back to 0.
    EXPECT_FALSE(probeAfter(pid, 4s));
    EXPECT_TRUE(probeAfter(pid, 1s));
    EXPECT_EQ(missesOf(pid), 0);
}

// Neither asked nor counted: the next scan asks again.
TEST_F(ExtrasMenuBarProbeTest, ALaunchingUnresponsiveOrTerminatedApplicationIsNotProbedAndGetsNoMiss) {
    const sim::Pid launching = launchWithItems("com.example.launching", {"status"});
    const sim::Pid hung = launchWithItems("com.example.hung", {"status"});
    const sim::Pid quitting = launchWithItems("com.example.quitting", {"status"});
    world.setFinishedLaunching(launching, false);
    world.setUnresponsive(hung, true);
    // Taken while the application still runs, so that its record can be probed after it has quit.
    const auto quittingRecord = recordFor(quitting);
    world.quit(quitting);

    for (const sim::Pid pid : {launching, hung}) {
        EXPECT_FALSE(probeAfter(pid));
        EXPECT_EQ(missesOf(pid), 0);
        EXPECT_FALSE(recordFor(pid)->state().retryAfter);
    }
    EXPECT_FALSE(cache->probe()(*quittingRecord));
    EXPECT_EQ(quittingRecord->state().consecutiveMisses, 0);

    world.setFinishedLaunching(launching, true);
    world.setUnresponsive(hung, false);
    // No time has passed since the refused probes, so a miss counted there would still hold this
    // one back.
    EXPECT_TRUE(probeAfter(launching));
    EXPECT_TRUE(probeAfter(hung));
}

TEST_F(ExtrasMenuBarProbeTest, AFailedReadOfTheBarCountsAsAMiss) {
    const sim::Pid pid = launchWithItems("com.example.broken", {"status"});
    // Only the next read fails, so the probe after the 5-second wait succeeds. Unlike an
    // unresponsive application, one whose read fails is made to wait.
    failNext("accessibility.attributeValue", static_cast<std::int32_t>(AXErrorCode::cannotComplete));
    EXPECT_FALSE(probeAfter(pid));
    EXPECT_EQ(missesOf(pid), 1);
    EXPECT_TRUE(probeAfter(pid, 5s));
}

TEST_F(ExtrasMenuBarProbeTest, AMissNeverUndoesAFoundBar) {
    const sim::Pid pid = launchWithItems("com.example.items", {"status"});
    const auto record = recordFor(pid);
    const auto bar = probeAfter(pid);
    ASSERT_TRUE(bar);
    // Written straight to the record, because a probe would answer from the bar it holds and never
    // record a miss.
    record->recordMiss(ContinuousClock::now());
    EXPECT_EQ(record->state().extrasMenuBar, bar);
    EXPECT_EQ(record->state().consecutiveMisses, 0);
    EXPECT_FALSE(record->isBackingOff(ContinuousClock::now()));
}

}  // namespace
}  // namespace vell::test
