#include "Vell/MenuBar/Appearance/MissionControlDetector.h"

#include "Platform/PlatformBinding.h"
#include "tests/Shared/WindowServer/WindowServerFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

TEST(MissionControlDisplacementTest, BothAxesMustMoveByMoreThanAPoint) {
    const Point rest{756, 491};
    const struct {
        double dx, dy;
        bool displaced;
    } cases[] = {
        {0, 0, false},     {1.0, 1.0, false},   {-1.0, -1.0, false}, {1.01, 1.01, true}, {-1.5, 2, true},
        {40, 0.5, false},  {0.5, 40, false},    {40, 0, false},      {-300, -200, true},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(MissionControlDetector::isDisplaced(rest, Point{rest.x + entry.dx, rest.y + entry.dy}),
                  entry.displaced)
            << "moved by (" << entry.dx << ", " << entry.dy << ")";
    }
}

// A detector polling the simulated MacBook's window server in virtual time, with a probe as its owner makes it:
// a 1 x 1 point window in the middle of the screen that lets the mouse through and goes with the Spaces like any
// ordinary window. The test records every value `isActive` takes and when the probe is asked about.
class MissionControlDetectorTest : public WindowServerFixture {
protected:
    MissionControlDetectorTest() {
        const Rect screen = screenOf(builtIn).frame;
        probe->orderFront(makeRect(screen.midX(), screen.midY(), 1, 1));
        detector->probeWindow.set(probe);
        activeChanges = detector->isActive.observe([this](bool active) { told.push_back(active); });
    }
    // A cancelled poll ends at its next turn of the loop, which must come before the loop goes.
    ~MissionControlDetectorTest() override {
        detector.reset();
        time.runUntilIdle();
    }

    void startDetecting() {
        calls();
        detector->configureCancellables();
        detector->startPolling();
    }
    // Starts detecting, lets the rest origin be captured and then Mission Control come up and be judged active.
    void detectMissionControl() {
        startDetecting();
        pollsOver(250ms);
        world.setMissionControl(true);
        pollsOver(350ms);
        ASSERT_THAT(told, ElementsAre(true));
    }
    // Lets `span` of virtual time pass in small steps and answers when, from the start of the span, the window
    // server was asked where the probe is.
    std::vector<Duration> pollsOver(Duration span) {
        const std::string probeQuery = "screenRectForWindow " + std::to_string(probe->windowNumber());
        std::vector<Duration> polls;
        for (Duration elapsed{0}; elapsed <= span; elapsed += kStep) {
            if (elapsed > Duration{0}) time.advance(kStep);
            time.runUntilIdle();
            for (const auto& call : calls()) {
                if (call == probeQuery) polls.push_back(elapsed);
            }
        }
        return polls;
    }
    static std::vector<Duration> every(Duration interval, Duration first, Duration last) {
        std::vector<Duration> instants;
        for (Duration at = first; at <= last; at += interval) instants.push_back(at);
        return instants;
    }

    static constexpr Duration kStep = 10ms;
    PlatformBinding binding{platform};
    std::shared_ptr<RegisteredWindow> probe = std::make_shared<RegisteredWindow>(
        platform.windowServer(), "Probe", OwnWindowTraits{.ignoresMouseEvents = true,
                                 .collectionBehavior = collectionBehaviors::fullScreenAuxiliary |
                                                       collectionBehaviors::ignoresCycle});
    std::optional<MissionControlDetector> detector{
        std::in_place, MissionControlDetector::Dependencies{bridging, platform.workspace(), platform.screens()}};
    std::vector<bool> told;
    Subscription activeChanges;
};

TEST_F(MissionControlDetectorTest, RestsAtAFifthOfASecondAndPollsFasterForTwoSecondsAfterASpaceChange) {
    startDetecting();
    EXPECT_THAT(pollsOver(400ms), ElementsAre(0ms, 200ms, 400ms));
    EXPECT_TRUE(detector->probeAtRestOrigin.get()) << "the first poll captured the rest origin";
    time.advance(50ms);
    world.switchSpace(builtIn, world.addSpace(builtIn, sim::SpaceKind::ordinary));
    // The pause chosen at the last poll runs out first; from then on every 0.1 s until 2 s after the change.
    auto expected = every(100ms, 150ms, 2050ms);
    for (const Duration resting : every(200ms, 2250ms, 2850ms)) expected.push_back(resting);
    EXPECT_THAT(pollsOver(2900ms), ElementsAreArray(expected));
    EXPECT_THAT(told, IsEmpty());
}

TEST_F(MissionControlDetectorTest, TurnsActiveAtTheThirdDisplacedPollAndOffWhenTheProbeIsBack) {
    startDetecting();
    pollsOver(250ms);  // rest origin captured at 0, a resting poll at 200 ms
    world.setMissionControl(true);
    // Displaced at 400 ms starts the clock and steps polling up; 500 ms is not more than 0.1 s later.
    EXPECT_THAT(pollsOver(250ms), ElementsAre(150ms, 250ms));
    EXPECT_THAT(told, IsEmpty());
    EXPECT_TRUE(detector->missionControlDisplacedSince.get());
    EXPECT_THAT(pollsOver(100ms), ElementsAre(100ms));
    EXPECT_THAT(told, ElementsAre(true));
    EXPECT_THAT(pollsOver(300ms), ElementsAre(100ms, 200ms, 300ms)) << "fast while active";

    world.setMissionControl(false);
    pollsOver(100ms);
    EXPECT_THAT(told, ElementsAre(true, false));
    EXPECT_FALSE(detector->missionControlDisplacedSince.get());
}

TEST_F(MissionControlDetectorTest, StoppingAnActiveDetectorTellsOneChangeAndClosesTheProbe) {
    detectMissionControl();
    const WindowID window = probe->windowNumber();

    detector->stop();
    EXPECT_THAT(told, ElementsAre(true, false));
    EXPECT_FALSE(probe->isVisible());
    EXPECT_EQ(world.windows().find(window), nullptr);
    EXPECT_EQ(detector->probeWindow.get(), nullptr);
    EXPECT_FALSE(detector->probeAtRestOrigin.get());
    EXPECT_FALSE(detector->missionControlDisplacedSince.get());
    EXPECT_FALSE(detector->lastStepUpSignal.get());
    EXPECT_THAT(pollsOver(1s), IsEmpty());
    world.switchSpace(builtIn, world.addSpace(builtIn, sim::SpaceKind::ordinary));
    time.runUntilIdle();
    EXPECT_FALSE(detector->lastStepUpSignal.get()) << "no longer following the Spaces";
}

TEST_F(MissionControlDetectorTest, StoppingAnIdleDetectorChangesNothing) {
    MissionControlDetector idle{{bridging, platform.workspace(), platform.screens()}};
    int changes = 0;
    const auto count = [&changes](const auto&) { ++changes; };
    const Subscription observed[] = {idle.isActive.observe(count), idle.probeWindow.observe(count),
                                     idle.probeAtRestOrigin.observe(count),
                                     idle.missionControlDisplacedSince.observe(count),
                                     idle.lastStepUpSignal.observe(count)};
    idle.stop();
    EXPECT_EQ(changes, 0);
}

TEST_F(MissionControlDetectorTest, AScreenChangeMakesTheNextPollCaptureANewRestAndLeavesAJudgementStanding) {
    detectMissionControl();

    world.attachDisplay(plainDisplay());
    time.runUntilIdle();
    EXPECT_FALSE(detector->probeAtRestOrigin.get());
    EXPECT_FALSE(detector->missionControlDisplacedSince.get());
    EXPECT_TRUE(detector->lastStepUpSignal.get());
    EXPECT_TRUE(detector->isActive.get()) << "still active until a poll judges";
    EXPECT_EQ(pollsOver(100ms).size(), 1u);
    EXPECT_TRUE(detector->probeAtRestOrigin.get());
    EXPECT_THAT(told, ElementsAre(true)) << "the capturing poll passes no judgement";
    pollsOver(100ms);
    EXPECT_THAT(told, ElementsAre(true, false)) << "the probe, still arranged by Mission Control, rests there now";
}

TEST_F(MissionControlDetectorTest, AnUnreadableProbeEndsMissionControlAndIsAskedAboutAgain) {
    detectMissionControl();

    arm("screenRectForWindow", sim::FaultKind::errorCode);
    EXPECT_EQ(pollsOver(100ms).size(), 1u);
    EXPECT_THAT(told, ElementsAre(true, false));
    EXPECT_FALSE(detector->missionControlDisplacedSince.get());
    EXPECT_EQ(pollsOver(200ms).size(), 2u) << "asked again, still fast for 2 s after the displacement began";
}

TEST_F(MissionControlDetectorTest, AProbeWithoutAWindowNumberChangesNothing) {
    probe->orderOut();
    startDetecting();
    pollsOver(1s);
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_FALSE(detector->probeAtRestOrigin.get());
}

TEST_F(MissionControlDetectorTest, DestructionEndsPollingButLeavesTheProbeShown) {
    startDetecting();
    pollsOver(200ms);
    const WindowID window = probe->windowNumber();
    detector.reset();
    EXPECT_THAT(pollsOver(1s), IsEmpty());
    EXPECT_TRUE(probe->isVisible());
    EXPECT_NE(world.windows().find(window), nullptr);
}

TEST_F(MissionControlDetectorTest, StartingToPollAgainReplacesTheEarlierPolling) {
    startDetecting();
    pollsOver(100ms);
    detector->startPolling();
    EXPECT_THAT(pollsOver(400ms), ElementsAre(0ms, 200ms, 400ms)) << "one poll task, restarted";
}

}  // namespace
}  // namespace vell::test
