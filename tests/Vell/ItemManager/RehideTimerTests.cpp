/*
 * Drives the rehide timer in virtual time and judges it by the log lines it leaves. The fixture
 * records one temporarily shown item, then a test arms the timer with runRehideTimer, moves the
 * clock and reads the log. Each look covers what was logged since the look before, so a test looks
 * once after arming to drop the interval line before it expects silence or a check.
 */
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kRehideStarted =
    "DEBUG rehideTemporarilyShownItems: started (force=false, isCalledFromTemporarilyShow=false)";

// An item manager with one item shown for a while, so that each rehide check it starts says so.
class RehideTimerTest : public ItemManagerAppTest {
protected:
    RehideTimerTest() {
        const MenuBarItem shown = appItem("com.example.shown");
        manager.temporaryShows().recordShownItem(std::make_shared<TemporarilyShownItemContext>(
            shown, 1, MoveDestination::leftOfItem(appItem("com.example.beside")), std::nullopt,
            MenuBarSectionName::hidden));
        // Member initialisers run before this body, so the lines from launching both applications
        // are dropped here too.
        logLines.sinceLastLook();
    }

    // The lines that tell a check started, what the check then decides (and the timer it arms) aside.
    std::vector<std::string> checkLines() {
        std::vector<std::string> lines;
        for (std::string& line : logLines.sinceLastLook()) {
            // Whole lines are compared, so a check started with force=true would not be counted.
            if (line == "DEBUG Rehide timer fired" || line == kRehideStarted) lines.push_back(std::move(line));
        }
        return lines;
    }
    // Takes back the timer and the watch a check armed for its next check.
    void dropTheChecksOwnTimer() { manager.temporaryShows().cancelRehideTimer(); }

    sim::Pid first = launchApplication("com.example.first", "First");
    sim::Pid second = launchApplication("com.example.second", "Second");
};

TEST_F(RehideTimerTest, TheIntervalIsLoggedAsAReal) {
    const std::vector<std::pair<std::optional<double>, std::string>> cases = {
        {std::nullopt, "15.0"}, {1.0, "1.0"}, {3.0, "3.0"}, {0.25, "0.25"}};
    for (const auto& [interval, text] : cases) {
        // Each call replaces the timer before it, and the clock stands still, so no check mixes
        // into the lines.
        manager.temporaryShows().runRehideTimer(interval);
        EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("DEBUG Running rehide timer for interval: " + text)) << text;
    }
}

TEST_F(RehideTimerTest, WithoutAnIntervalOneCheckStartsFifteenSecondsLater) {
    manager.temporaryShows().runRehideTimer();
    logLines.sinceLastLook();

    // 14999 ms and then 1 ms more pin the default to exactly 15 s.
    time.advance(14999ms);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
    time.advance(1ms);
    EXPECT_THAT(checkLines(), ElementsAre("DEBUG Rehide timer fired", kRehideStarted));
    // The check arms a timer of its own, which would break the silence expected over the next 60
    // s.
    dropTheChecksOwnTimer();
    time.advance(60s);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "the timer fires once";
}

TEST_F(RehideTimerTest, ASecondCallReplacesTheTimerAndTheWatch) {
    manager.temporaryShows().runRehideTimer(1.0);
    time.advance(100ms);
    manager.temporaryShows().runRehideTimer(1.0);
    logLines.sinceLastLook();

    // The clock now stands 1000 ms after the first call, when the replaced timer would have fired;
    // the second is due at 1100 ms.
    time.advance(900ms);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty()) << "the first timer is gone";
    time.advance(100ms);
    EXPECT_THAT(checkLines(), ElementsAre("DEBUG Rehide timer fired", kRehideStarted));

    world.activate(first);
    // Had both calls left a watch behind, this one activation would start two checks.
    time.advance(200ms);
    EXPECT_THAT(checkLines(), ElementsAre(kRehideStarted)) << "one watch of the frontmost application";
}

TEST_F(RehideTimerTest, ChangesOfTheFrontmostApplicationStartOneCheckWhenTheyPause) {
    manager.temporaryShows().runRehideTimer();
    time.advance(1s);
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("DEBUG Running rehide timer for interval: 15.0"))
        << "the application frontmost as the watch begins starts nothing";

    world.activate(first);
    time.advance(50ms);
    world.activate(second);
    time.advance(100ms);
    world.activate(first);
    // The activations lie 50 and 100 ms apart, less than the 200 ms pause, so each starts the wait
    // again and it runs from the last one.
    time.advance(199ms);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
    time.advance(1ms);
    EXPECT_THAT(checkLines(), ElementsAre(kRehideStarted));
    dropTheChecksOwnTimer();
    time.advance(5s);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
