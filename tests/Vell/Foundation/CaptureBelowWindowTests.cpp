/*
 * Drives captureScreenBelowWindow against a simulated Mac whose clock moves only when a test
 * advances it. A capture starts as a task, scripted stream samples arrive as time passes, and the
 * result is an image, a null image or a thrown error. The tests then compare the recorded capture
 * requests, log messages and stream counters, chiefly to show that a started stream is stopped
 * again. The last test covers the window forms, which go through WindowCapture and its separate
 * content snapshot.
 */
#include "Vell/Foundation/TaskTimeoutError.h"
#include "tests/Vell/Foundation/ScreenCaptureFixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class CaptureBelowWindowTest : public test::ScreenCaptureTest {
protected:
    const Rect itemArea = frameOf(right);

    // Display 0 stands for the built-in display. Time is not advanced by a set amount here, so a
    // refused or failed request can already be finished on return, while a capture waiting for
    // frames is still pending.
    TaskHandle<ImageRef> startCapture(WindowID window, Rect bounds, DisplayID display = 0) {
        auto handle =
            startTask(loop, screenCapture.captureScreenBelowWindow(window, display ? display : builtIn, bounds));
        time.runUntilIdle();
        return handle;
    }
    // Runs the capture, letting the stream play its frames.
    ImageRef capture(WindowID window, Rect bounds) {
        // The 100 ms must cover the samples a test has scripted. A capture that needs longer, such
        // as one running into the time-out, has to use startCapture and advance the clock itself.
        auto handle = startCapture(window, bounds);
        time.advance(100ms);
        EXPECT_TRUE(handle.isFinished());
        return handle.result();
    }
    std::string failureWarning(WindowID window) const {
        return fmt::format("captureScreenBelowWindow: failed to capture image below windowID={}", window);
    }
    // The counters run on through a whole test, so comparing stopped with started also holds after
    // several captures, as in the loop over stream endings.
    void expectStreamStopped() {
        EXPECT_EQ(world.runningCaptureStreams(), 0u);
        EXPECT_EQ(counters().streamsStopped, counters().streamsStarted);
    }
};

TEST_F(CaptureBelowWindowTest, AnIdentifierOfNoWindowCapturesTheWholeArea) {
    const ImageRef image = capture(0, itemArea);
    ASSERT_TRUE(image);
    // The item measures 30 by 37 points, which at scale 2 gives 60 by 74 pixels; the request's
    // source rectangle stays in points.
    EXPECT_EQ(image->width(), 60);
    EXPECT_EQ(image->height(), 74);
    const sim::CaptureRequest& request = world.captureRequests().back();
    EXPECT_FALSE(request.includingWindows);
    EXPECT_THAT(request.windows, IsEmpty());
    EXPECT_EQ(request.sourceRect, itemArea);
    EXPECT_FALSE(request.showsCursor);
    EXPECT_THAT(messages("ScreenCapture"),
                Contains("captureScreenBelowWindow: window not found for ID=0, capturing full display"));
    EXPECT_THAT(messages("ScreenCapture").back(), "captureScreenBelowWindow: captured below windowID=0 → 60×74px");
    expectStreamStopped();
}

TEST_F(CaptureBelowWindowTest, TheWindowIsLeftOutSoWhatLiesBelowShows) {
    // Both captures cover the same area and differ only in the window named, so a difference in
    // the pixels comes from leaving that window out. As includingWindows is false in such
    // requests, the listed windows are the excluded ones.
    const ImageRef with = capture(0, itemArea);
    const ImageRef without = capture(windowNumberOf(right), itemArea);
    ASSERT_TRUE(with && without);
    EXPECT_THAT(world.captureRequests().back().windows, ElementsAre(windowNumberOf(right)));
    EXPECT_NE(std::vector<std::uint8_t>(with->data().begin(), with->data().end()),
              std::vector<std::uint8_t>(without->data().begin(), without->data().end()));
    EXPECT_EQ(without->pixel(2, 2).alpha, 255) << "the menu bar behind the item";
}

TEST_F(CaptureBelowWindowTest, AnUnknownDisplayGivesNothingAndStartsNoStream) {
    // The handle is finished without advancing the clock, which shows that the display is looked
    // up before any waiting for frames.
    auto handle = startCapture(0, itemArea, 77);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_FALSE(handle.result());
    EXPECT_THAT(messages("ScreenCapture"), ElementsAre("captureScreenBelowWindow: display not found for ID=77"));
    EXPECT_EQ(counters().streamsStarted, 0);
}

TEST_F(CaptureBelowWindowTest, RefusedBoundsGiveNothingAndStartNoStream) {
    // One case each for an empty width, an origin that is not finite and an excessive width:
    // 8192.5 points at scale 2 come to 16385 pixels.
    for (const Rect& bounds : {makeRect(0, 0, 0, 37), makeRect(0, std::numeric_limits<double>::infinity(), 10, 10),
                               makeRect(0, 0, 8192.5, 10)}) {
        auto handle = startCapture(0, bounds);
        ASSERT_TRUE(handle.isFinished());
        EXPECT_FALSE(handle.result());
        EXPECT_THAT(messages("ScreenCapture").back(),
                    StartsWith("captureScreenBelowWindow: refusing capture with invalid screenBounds="));
        EXPECT_THAT(messages("ScreenCapture").back(), ::testing::EndsWith(" scale=2"));
    }
    EXPECT_EQ(counters().streamsStarted, 0);
}

TEST_F(CaptureBelowWindowTest, TheFirstCompleteSampleDecides) {
    // A sample holds a status and whether it carries pixels; status 0 means complete. The first
    // three are skipped, pixels or not, and the fourth ends the capture. The fifth is complete but
    // has no pixels, so a null result would show that it had been used instead.
    world.setCaptureStreamScript({sim::StreamSample{1, true}, sim::StreamSample{std::nullopt, true},
                                  sim::StreamSample{2, false}, sim::StreamSample{0, true},
                                  sim::StreamSample{0, false}});
    auto handle = startCapture(0, itemArea);
    time.advance(60ms);
    EXPECT_FALSE(handle.isFinished()) << "three samples skipped";
    time.advance(10ms);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_TRUE(handle.result());
    expectStreamStopped();
}

TEST_F(CaptureBelowWindowTest, AStreamThatStopsOrDeliversNoPixelsGivesNothing) {
    // Unlike a platform call that fails before the first frame, both endings are reported as a
    // null image with a warning, not as an exception.
    for (const sim::CaptureStreamStep& ending :
         {sim::CaptureStreamStep{sim::StreamStop{-3805}}, sim::CaptureStreamStep{sim::StreamSample{0, false}}}) {
        world.setCaptureStreamScript({ending});
        EXPECT_FALSE(capture(0, itemArea));
        EXPECT_EQ(messages("ScreenCapture").back(), failureWarning(0));
        expectStreamStopped();
    }
}

TEST_F(CaptureBelowWindowTest, NoCompleteFrameWithinFiveSecondsTimesOutAndStopsTheStream) {
    // Neither status is complete, so samples do arrive but none of them ends the wait. The two
    // steps of the clock pin the limit to exactly 5000 ms, with the task still pending at 4999.
    world.setCaptureStreamScript({sim::StreamSample{1, true}, sim::StreamSample{3, true}});
    auto handle = startCapture(0, itemArea);
    time.advance(5s - 1ms);
    EXPECT_FALSE(handle.isFinished());
    time.advance(1ms);
    ASSERT_TRUE(handle.isFinished());
    try {
        handle.result();
        ADD_FAILURE() << "no time-out";
    } catch (const TaskTimeoutError& error) {
        EXPECT_EQ(error.description(), "Task timed out before completion");
    }
    // The time-out must reach the caller as an error and must not also be logged as a failed
    // capture.
    EXPECT_THAT(messages("ScreenCapture"), ::testing::Not(Contains(failureWarning(0))));
    expectStreamStopped();
}

TEST_F(CaptureBelowWindowTest, AFailedStopChangesNothing) {
    // The image is already in hand when the stream is stopped, so an error from the stop must not
    // discard it.
    failNext("capture.stopStream", 1004);
    EXPECT_TRUE(capture(0, itemArea));
}

TEST_F(CaptureBelowWindowTest, PlatformFailuresBeforeTheFrameAreThrown) {
    struct Case {
        const char* call;
        int streamsStarted;
    };
    for (const Case& failing :
         {Case{"capture.shareableContent", 0}, Case{"capture.addStreamOutput", 0}, Case{"capture.startStream", 0}}) {
        time.advance(1s);  // past the snapshot's reuse
        failNext(failing.call, 1003);
        auto handle = startCapture(0, itemArea);
        ASSERT_TRUE(handle.isFinished()) << failing.call;
        try {
            handle.result();
            ADD_FAILURE() << failing.call << " did not throw";
        } catch (const ScreenCaptureError& error) {
            EXPECT_EQ(error.code(), 1003) << failing.call;
        }
        // A failed start is not counted as started, so the expected count stays 0 for all three
        // calls.
        EXPECT_EQ(counters().streamsStarted, failing.streamsStarted) << failing.call;
    }
    EXPECT_EQ(counters().streamsStopped, 0) << "a stream that never started is not stopped";
}

TEST_F(CaptureBelowWindowTest, KeepsItsOwnSnapshotApartFromTheWindowCapture) {
    ASSERT_TRUE(capture(0, itemArea));
    ASSERT_TRUE(run(windowCapture.captureWindowsImageSCK({windowNumberOf(right)}, std::nullopt,
                                                         WindowImageOption::nominalResolution)));
    ASSERT_TRUE(capture(0, itemArea));
    // Three captures make two fetches: the first capture below and the window capture fetch once
    // each, and the third finds the first one's snapshot still fresh.
    EXPECT_EQ(counters().contentFetches, 2) << "one fetch each, and the second capture below reuses its own";
}

using ScreenCaptureWindowsTest = test::ScreenCaptureTest;

TEST_F(ScreenCaptureWindowsTest, TheWindowFormsGoThroughTheWindowCapture) {
    const ImageRef both = run(screenCapture.captureWindows({windowNumberOf(left), windowNumberOf(right)}, std::nullopt,
                                                           WindowImageOption::nominalResolution));
    ASSERT_TRUE(both);
    // At nominal resolution the two items together come to 60 pixels, as many as the right item
    // alone gives at scale 2.
    EXPECT_EQ(both->width(), 60);
    const ImageRef one =
        run(screenCapture.captureWindow(windowNumberOf(left), frameOf(left), WindowImageOption::nominalResolution));
    ASSERT_TRUE(one);
    EXPECT_THAT(world.captureRequests().back().windows, ElementsAre(windowNumberOf(left)));
    EXPECT_EQ(world.captureRequests().back().sourceRect, frameOf(left));
    EXPECT_EQ(counters().contentFetches, 1) << "one snapshot, the window capture's";
}

}  // namespace
}  // namespace vell
