/*
 * Drives a FrameCaptor by hand, through its stream callbacks and through deliver, while a
 * virtual-time loop runs the tasks that wait for a frame. A frame that finds a waiter resumes it;
 * one that finds none is kept for the next wait, which takes it. A stop, a cancellation or a
 * delivery of nothing ends a wait with a null image. Resumed tasks finish only when the loop runs,
 * so the tests run it until idle before they look at a result.
 */
#include "Vell/Foundation/FrameCaptor.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

class FrameCaptorTest : public test::VirtualTimeFixture {
protected:
    std::shared_ptr<FrameCaptor> captor = std::make_shared<FrameCaptor>();
    ImageRef frame = test::solidImage(2, 2, {10, 20, 30});

    // A stream to pass to the captor's callbacks; the captor never calls it.
    class IdleStream final : public CaptureStream {
        void addStreamOutput(std::shared_ptr<StreamOutput>, StreamOutputType, Executor&) override {}
        void startCapture(StreamCompletion) override {}
        void stopCapture(StreamCompletion) override {}
    } stream;

    // On return the task has either finished with a kept frame or is suspended in waitForFrame, so
    // isFinished tells the two apart.
    TaskHandle<ImageRef> startWaiting() {
        auto handle = startTask(loop, captor->waitForFrame());
        time.runUntilIdle();
        return handle;
    }
    SampleBuffer sample(PropertyList attachments, ImageRef image) {
        return SampleBuffer{std::move(attachments), std::move(image)};
    }
    // Builds the attachments of a sample: a list of one object with the frame status. The value
    // may be of another type, so that a malformed status can be made too.
    static PropertyList status(PropertyList value) {
        return PropertyList::array({{{"SCStreamUpdateFrameStatus", value}}});
    }
};

TEST_F(FrameCaptorTest, AFrameDeliveredToAWaiterResumesIt) {
    auto waiting = startWaiting();
    EXPECT_FALSE(waiting.isFinished());
    captor->stream(stream, sample(status(0), frame), StreamOutputType::screen);
    time.runUntilIdle();
    ASSERT_TRUE(waiting.isFinished());
    const ImageRef image = waiting.result();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(1, 1).blue, 30) << "the frame's pixels, rendered anew";
    EXPECT_EQ(image->bitmapInfo(), kPremultipliedFirst32Little);
}

TEST_F(FrameCaptorTest, AFrameBeforeTheWaitIsKeptAndTheLatestWins) {
    const ImageRef older = test::solidImage(1, 1, {1, 1, 1});
    captor->deliver(older);
    // Replaces the older frame instead of queueing behind it: the first wait gets this one and the
    // second finds nothing.
    captor->deliver(frame);
    auto waiting = startWaiting();
    ASSERT_TRUE(waiting.isFinished()) << "answered at once from the kept frame";
    EXPECT_EQ(waiting.result(), frame);
    auto next = startWaiting();
    EXPECT_FALSE(next.isFinished()) << "the kept frame was taken";
    // Ends the wait that is still pending, so that its task finishes before the test does.
    captor->cancelWaiting();
    time.runUntilIdle();
    EXPECT_EQ(next.result(), nullptr);
}

TEST_F(FrameCaptorTest, DeliveringNothingClearsAKeptFrame) {
    captor->deliver(frame);
    captor->deliver(nullptr);
    auto waiting = startWaiting();
    EXPECT_FALSE(waiting.isFinished());
    captor->cancelWaiting();
    time.runUntilIdle();
}

TEST_F(FrameCaptorTest, OnlyCompleteScreenSamplesAreDelivered) {
    auto waiting = startWaiting();
    const std::vector<std::pair<const char*, SampleBuffer>> skipped = {
        {"no attachments", sample(nullptr, frame)},
        {"attachments that are no list", sample(PropertyList::object(), frame)},
        {"an empty list", sample(PropertyList::array(), frame)},
        {"a list of other things", sample(PropertyList::array({1, 2}), frame)},
        {"no status", sample(PropertyList::array({PropertyList::object()}), frame)},
        {"a status of text", sample(status("0"), frame)},
        {"an idle frame", sample(status(1), frame)},
        {"a blank frame", sample(status(2), frame)},
    };
    // One waiter stands through all of these samples; a single one let through would finish it and
    // fail the check below.
    for (const auto& [name, buffer] : skipped) captor->stream(stream, buffer, StreamOutputType::screen);
    // The status is complete here, so the output type alone must cause the refusal.
    captor->stream(stream, sample(status(0), frame), StreamOutputType::audio);
    time.runUntilIdle();
    EXPECT_FALSE(waiting.isFinished());
    // Unlike the skipped samples this one counts as delivered, so the waiter resumes, though with
    // a null image.
    captor->stream(stream, sample(status(0), nullptr), StreamOutputType::screen);
    time.runUntilIdle();
    ASSERT_TRUE(waiting.isFinished()) << "a complete sample without pixels delivers nothing";
    EXPECT_EQ(waiting.result(), nullptr);
}

TEST_F(FrameCaptorTest, AStopOrACancellationResumesTheWaiterWithNothingOnce) {
    auto stopped = startWaiting();
    captor->streamDidStop(stream, ScreenCaptureError(-3805, "gone"));
    // Comes before the loop has run the stopped task, whose result must stay null: the stop has
    // already used up the waiter.
    captor->deliver(frame);  // nobody waits any more: kept
    time.runUntilIdle();
    EXPECT_EQ(stopped.result(), nullptr);

    auto cancelled = startTask(loop, captor->waitForFrame());
    cancelled.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(cancelled.isFinished());
    EXPECT_EQ(cancelled.result(), frame) << "a kept frame is answered even to a cancelled waiter";

    // The wait above took the kept frame, so this cancelled one has nothing to return.
    auto cancelledEmpty = startTask(loop, captor->waitForFrame());
    cancelledEmpty.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(cancelledEmpty.isFinished());
    EXPECT_EQ(cancelledEmpty.result(), nullptr);

    // Here the task is already suspended in waitForFrame when it is cancelled, while the two above
    // were cancelled before the loop ran again.
    auto late = startWaiting();
    late.cancel();
    time.runUntilIdle();
    ASSERT_TRUE(late.isFinished());
    EXPECT_EQ(late.result(), nullptr);
    captor->deliver(frame);  // arrives after the cancellation: kept, not a second resumption
    time.runUntilIdle();
}

}  // namespace
}  // namespace vell
