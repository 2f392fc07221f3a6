/*
 * Checks the guard that sends a safety release when a press is not released by its deadline.
 * Arming an idle guard schedules one fire, and then the fire, a confirmation or an early release
 * moves it on for good. The PressReleaseGuardTest cases replace the scheduler with one that only
 * records the callback, so they decide when, and how often, the deadline strikes. The last test
 * uses the real user-initiated queue on simulated time.
 */
#include "Vell/ItemManager/Moves/PressReleaseGuard.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using State = PressReleaseGuard::State;

// A guard whose fire the test runs by hand, counting the safety releases it posts.
class PressReleaseGuardTest : public ::testing::Test {
protected:
    // Returns a shared_ptr so that a test can drop the guard while its recorded fire is still
    // waiting in `fires`.
    std::shared_ptr<PressReleaseGuard> makeGuard(Duration deadline = std::chrono::milliseconds(1500)) {
        return std::make_shared<PressReleaseGuard>(
            deadline, itemOfWindow(7),
            [this](Duration delay, std::function<void()> fire) {
                scheduledDelays.push_back(delay);
                fires.push_back(std::move(fire));
            },
            [this] { ++safetyReleases; });
    }
    // Leaves the list as it is, so a second call runs the same callbacks again and shows that a
    // repeated fire has no effect.
    void runFires() {
        for (const auto& fire : fires) fire();
    }

    std::vector<Duration> scheduledDelays;
    std::vector<std::function<void()>> fires;
    int safetyReleases = 0;
    CategoryLogLines logLines{"MenuBarItemManager"};
};

TEST_F(PressReleaseGuardTest, AnArmedGuardFiresOnceAtItsDeadlineWithItsWarning) {
    auto guard = makeGuard();
    EXPECT_EQ(guard->state(), State::idle);
    guard->arm();
    // The second arm must not schedule another fire, or the deadline would be counted twice.
    guard->arm();
    EXPECT_EQ(scheduledDelays, std::vector<Duration>{std::chrono::milliseconds(1500)}) << "one fire for two arms";
    runFires();
    runFires();
    EXPECT_EQ(guard->state(), State::fired);
    EXPECT_EQ(safetyReleases, 1);
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("ERROR Press on " + itemOfWindow(7).logDescription() +
                            " outlived its 1500 ms deadline; releasing it"));
    // A late confirmation does not turn a fired guard into a confirmed one, nor can the guard be
    // armed again; a new press needs a new guard.
    guard->confirmRelease();
    guard->arm();
    EXPECT_EQ(guard->state(), State::fired) << "final";
}

TEST_F(PressReleaseGuardTest, AConfirmedOrEarlyReleasedGuardIsFinalAndItsFireDoesNothing) {
    for (const bool early : {false, true}) {
        // Both rounds share the fixture, so the callbacks and the count of the previous round are
        // cleared first.
        fires.clear();
        safetyReleases = 0;
        auto guard = makeGuard();
        guard->arm();
        if (early) {
            guard->releaseNow();
            EXPECT_EQ(safetyReleases, 1) << "the prepared release goes out at once";
        } else {
            guard->confirmRelease();
        }
        guard.reset();  // the fire outlives the guard
        runFires();
        // The early release has already been counted once, so a total of 1 means that the fire
        // added nothing; after a confirmation the total stays 0.
        EXPECT_EQ(safetyReleases, early ? 1 : 0);
        EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "no deadline warning";
    }
}

TEST_F(PressReleaseGuardTest, OnlyAnArmedGuardIsConfirmedOrReleasedEarly) {
    auto guard = makeGuard();
    // Neither call may use the guard up while it is idle: the state stays idle, and arming it
    // below still leads to a normal fire.
    guard->confirmRelease();
    guard->releaseNow();
    EXPECT_EQ(guard->state(), State::idle);
    EXPECT_EQ(safetyReleases, 0);
    guard->arm();
    runFires();
    guard->releaseNow();
    EXPECT_EQ(safetyReleases, 1) << "a fired guard posts nothing more";
}

// A press may go out after its guard fired, its posting having waited past the deadline: once its round trip is
// over, a fired guard releases it again. A guard released otherwise, or never armed, posts nothing more.
TEST_F(PressReleaseGuardTest, OnlyAFiredGuardReleasesAgainForAPressThatCameAfterTheFire) {
    // Each row pairs the steps taken before releaseAgainIfFired() with the total number of
    // releases afterwards. The 1 comes from releaseNow() alone; the 2 is one release from the fire
    // and one from the repeat.
    const std::vector<std::pair<std::function<void(PressReleaseGuard&)>, int>> cases = {
        {[](PressReleaseGuard&) {}, 0},
        {[](PressReleaseGuard& guard) { guard.arm(); }, 0},
        {[](PressReleaseGuard& guard) {
             guard.arm();
             guard.confirmRelease();
         },
         0},
        {[](PressReleaseGuard& guard) {
             guard.arm();
             guard.releaseNow();
         },
         1},
        {[this](PressReleaseGuard& guard) {
             guard.arm();
             runFires();
         },
         2},
    };
    for (const auto& [before, releases] : cases) {
        // Cleared so that runFires() in the last row meets only the callback of its own guard.
        fires.clear();
        safetyReleases = 0;
        auto guard = makeGuard();
        before(*guard);
        guard->releaseAgainIfFired();
        EXPECT_EQ(safetyReleases, releases) << "in state " << static_cast<int>(guard->state());
    }
}

// Part milliseconds are dropped, not rounded: 2,999,900 µs gives 2999. A deadline of 400 µs would
// truncate to 0 and is raised to 1, as is a deadline of zero.
TEST(PressReleaseGuardDeadlineTest, MillisecondsAreTruncatedAndAtLeastOne) {
    const std::vector<std::pair<Duration, std::int64_t>> cases = {
        {std::chrono::microseconds(400), 1},
        {Duration::zero(), 1},
        {std::chrono::milliseconds(1500), 1500},
        {std::chrono::microseconds(2999900), 2999},
        {std::chrono::seconds(3), 3000},
    };
    for (const auto& [deadline, milliseconds] : cases) {
        EXPECT_EQ(PressReleaseGuard::deadlineMilliseconds(deadline), milliseconds) << deadline.count();
    }
}

class GuardQueueTest : public VirtualTimeFixture {};

TEST_F(GuardQueueTest, TheUserInitiatedQueueRunsTheFireAfterTheWholeMilliseconds) {
    // Atomic because the queue runs the callback, not the test's own call.
    std::atomic<int> fired = 0;
    // The odd 999 µs are cut off, so the fire is due at 1,500,000 µs. The steps below stop at
    // 1,499,999 and then add the last microsecond.
    PressReleaseGuard guard(std::chrono::microseconds(1500999), itemOfWindow(7),
                            &PressReleaseGuard::scheduleOnUserInitiatedQueue, [&] { ++fired; });
    guard.arm();
    time.advance(std::chrono::microseconds(1499999));
    time.runUntilIdle();
    EXPECT_EQ(fired, 0);
    time.advance(std::chrono::microseconds(1));
    time.runUntilIdle();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(guard.state(), State::fired);
}

}  // namespace
}  // namespace vell::test
