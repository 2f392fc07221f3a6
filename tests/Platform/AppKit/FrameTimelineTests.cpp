/*
 * Drives a FrameTimeline by the fixture's virtual clock and counts its frames, so that seconds
 * pass without waiting and the count is exact.
 */
#include "Platform/AppKit/FrameTimeline.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;

class FrameTimelineTest : public test::VirtualTimeFixture {};

TEST_F(FrameTimelineTest, RunsSixtyFramesASecondWhileRunningAndNothingWhilePaused) {
    std::vector<ContinuousInstant> frames;
    FrameTimeline timeline([&](ContinuousInstant now) { frames.push_back(now); });
    time.advance(1s);
    EXPECT_TRUE(frames.empty()) << "a new timeline is paused";

    timeline.setRunning(true);
    timeline.setRunning(true);  // running already: the schedule goes on as it was
    time.advance(1s);
    // A second schedule started by the repeated call would have doubled the count to 120.
    ASSERT_EQ(frames.size(), 60u);
    EXPECT_EQ(frames[1] - frames[0], FrameTimeline::kFrameInterval);

    timeline.setRunning(false);
    time.advance(1s);
    EXPECT_EQ(frames.size(), 60u);
}

}  // namespace
}  // namespace vell
