/*
 * Checks shareable content, screenshots and capture streams against a simulated Mac. Tests set up
 * the simulated world, drive a capture task to its end with run, and compare the result or the
 * thrown code with the world's own records. A stream takes more steps: make it, add an output,
 * start it, then advance virtual time so that the scripted samples reach a StreamRecorder. Faults
 * are armed for a named call and strike once, so the next call of that name works again.
 */
#include "Platform/ScreenCapture/AsyncCapture.h"
#include "Platform/Simulated/ScreenCapture/SimulatedScreenCaptureKit.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

#include <mutex>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Records what a stream hands out, and when.
class StreamRecorder final : public StreamOutput, public StreamDelegate {
public:
    struct Delivery {
        // Empty when the sample came without attachments, which differs from a status of 0.
        std::optional<std::int64_t> status;
        bool hasImage = false;
        ContinuousInstant at;
        // Lets a whole delivery, its instant included, be matched in one ElementsAre.
        bool operator==(const Delivery&) const = default;
    };

    void stream(CaptureStream&, const SampleBuffer& sample, StreamOutputType) override {
        std::optional<std::int64_t> status;
        if (sample.attachments)
            status = sample.attachments->at(0).at(std::string(kStreamFrameInfoStatus)).get<std::int64_t>();
        // Taken after the attachments are read, so a missing key throws without the lock held. The
        // getters lock too and return copies, so a test never looks at a vector while it grows.
        std::lock_guard lock(mutex_);
        deliveries_.push_back({status, sample.imageBuffer != nullptr, ContinuousClock::now()});
        // Overwritten by every sample, so one without an image clears it.
        lastImage_ = sample.imageBuffer;
    }
    void streamDidStop(CaptureStream&, const ScreenCaptureError& error) override {
        std::lock_guard lock(mutex_);
        stopErrors_.push_back(error.code());
    }

    std::vector<Delivery> deliveries() const {
        std::lock_guard lock(mutex_);
        return deliveries_;
    }
    std::vector<std::int32_t> stopErrors() const {
        std::lock_guard lock(mutex_);
        return stopErrors_;
    }
    ImageRef lastImage() const {
        std::lock_guard lock(mutex_);
        return lastImage_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Delivery> deliveries_;
    std::vector<std::int32_t> stopErrors_;
    ImageRef lastImage_;
};

// A link to a simulator that has gone, as at the end of the process or after the simulator ended.
class GoneLink final : public sim::Link {
public:
    // A call needs a reply and so is where the lost connection shows; a plain send expects none
    // and passes quietly.
    sim::Reply call(std::string_view, nlohmann::json) override {
        throw sim::LinkError("vell-sim closed the connection");
    }
    void send(std::string_view, nlohmann::json) override {}
};

class ScreenCaptureKitTest : public sim::test::SimulatedMacTest {
protected:
    SimulatedScreenCaptureKit kit{vell};
    sim::Pid app = launch("com.example.app");
    // Member initialisers run in declaration order, and this one needs the process launched just
    // above.
    sim::StatusItemID item = addItem(app, "status", 10);

    // The built-in display as the simulator should report it, in points with a scale of 2; the
    // content test compares it whole.
    ShareableDisplay display() const { return {builtIn, makeRect(0, 0, 1512, 982), 2}; }
    // Fills in just the number and frame; the other fields keep their defaults, so this serves to
    // name a window in a filter and not for comparison with a fetched one.
    ShareableWindow itemWindow() const {
        ShareableWindow window;
        window.windowID = windowOf(item).number;
        window.frame = frameOf(item);
        return window;
    }
    // The source rectangle is in points and the output size in pixels, so the scale sets the
    // resolution: a frame 24 points wide would ask for 48 pixels at scale 2. Rounding keeps a
    // fractional frame from losing a pixel by truncation.
    StreamConfiguration itemConfiguration(double scale) const {
        StreamConfiguration configuration;
        configuration.showsCursor = false;
        configuration.sourceRect = frameOf(item);
        configuration.width = std::llround(frameOf(item).width() * scale);
        configuration.height = std::llround(frameOf(item).height() * scale);
        return configuration;
    }
    // The code of the ScreenCaptureError the task fails with.
    template <class T>
    std::int32_t failureOf(Task<T> task) {
        try {
            run(std::move(task));
        } catch (const ScreenCaptureError& error) {
            return error.code();
        }
        // Reached when the task succeeds. The recorded failure matters more than the returned 0,
        // while an exception of another type passes through and fails the test itself.
        ADD_FAILURE() << "the task did not fail";
        return 0;
    }
};

TEST_F(ScreenCaptureKitTest, FetchesTheDisplaysAndWindowsAndFailsWithTheSystemsErrors) {
    const ShareableContent content =
        run(shareableContent(kit, {.excludingDesktopWindows = false, .onScreenWindowsOnly = false}));
    EXPECT_THAT(content.displays, ElementsAre(display()));
    const auto window = std::find_if(content.windows.begin(), content.windows.end(), [&](const ShareableWindow& entry) {
        return entry.windowID == windowOf(item).number;
    });
    // Stops the test here, because the checks below dereference the iterator.
    ASSERT_NE(window, content.windows.end());
    EXPECT_EQ(window->frame, frameOf(item));
    EXPECT_EQ(window->title, "status");
    EXPECT_EQ(window->owningProcessID, app);
    EXPECT_TRUE(window->isOnScreen);
    // Neither exclusion is set, so the list must match the world's windows in number, off-screen
    // ones included.
    EXPECT_EQ(content.windows.size(), world.windows().count());

    failNext("capture.shareableContent", 1004);
    EXPECT_EQ(failureOf(shareableContent(kit, {})), 1004);
    world.setScreenCaptureAllowed(false);
    EXPECT_EQ(failureOf(shareableContent(kit, {})), kScreenCaptureUserDeclined);
    // Three fetches were asked for: the first succeeded, the second met the fault, and the third
    // was declined. The declined one still counts, the faulted one does not.
    EXPECT_EQ(world.captureCounters().contentFetches, 2) << "the fault answered in place of one fetch";
}

TEST_F(ScreenCaptureKitTest, CapturesTheFiltersWindowsAsPremultipliedFirstLittleEndianPixels) {
    const ImageRef image =
        run(captureImage(kit, ContentFilter::including(display(), {itemWindow()}), itemConfiguration(2)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmapInfo(), kPremultipliedFirst32Little);
    EXPECT_EQ(image->colorSpace(), ColorSpace::sRGB);
    const sim::ItemImage expected = world.itemWindowImage(item);
    // The sizes must agree before the loops, which index the expected bytes by their own width and
    // read the image at the same positions.
    ASSERT_EQ(image->width(), expected.width);
    ASSERT_EQ(image->height(), expected.height);
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            // Four bytes per pixel in rows without padding. The cast comes first so that the whole
            // product is computed in size_t.
            const auto* rgba = &expected.rgba[(static_cast<std::size_t>(y) * expected.width + x) * 4];
            const Pixel pixel = image->pixel(x, y);
            ASSERT_EQ(pixel.alpha, rgba[3]);
            // The world's image holds straight colour and the captured one premultiplied, so the
            // expected value is multiplied by alpha. The tolerance allows one rounding to the
            // nearest: 200 at alpha 128 gives 100.39, so 100 passes and 101 does not.
            ASSERT_NEAR(pixel.red, rgba[0] * rgba[3] / 255.0, 0.5);
        }
    }
    // The newest request shows what crossed the link: the cursor setting, and a filter sent as a
    // list of windows to include.
    const sim::CaptureRequest& request = world.captureRequests().back();
    EXPECT_FALSE(request.showsCursor);
    EXPECT_TRUE(request.includingWindows);
    EXPECT_THAT(request.windows, ElementsAre(windowOf(item).number));

    failNext("capture.screenshot", 1004);
    EXPECT_EQ(failureOf(captureImage(kit, ContentFilter::including(display(), {itemWindow()}), itemConfiguration(2))),
              1004);
}

TEST_F(ScreenCaptureKitTest, AScreenshotCanComeBackTransparentOrAtAnotherScale) {
    const auto capture = [&] {
        return run(captureImage(kit, ContentFilter::including(display(), {itemWindow()}), itemConfiguration(2)));
    };
    const auto armed = [&](sim::FaultKind kind, std::int64_t target) {
        // The target's meaning depends on the kind of fault: for otherScale it is the scale to
        // answer with.
        world.faults().arm({.call = "capture.screenshot", .kind = kind, .target = target});
    };
    const auto opaquePixels = [](const ImageRef& image) {
        int opaque = 0;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) opaque += image->pixel(x, y).alpha > 0 ? 1 : 0;
        }
        return opaque;
    };
    const ImageRef plain = capture();
    // Without visible pixels in the normal capture, a count of 0 for the transparent one would
    // prove nothing.
    ASSERT_GT(opaquePixels(plain), 0);

    armed(sim::FaultKind::transparentImage, 0);
    const ImageRef transparent = capture();
    EXPECT_EQ(transparent->width(), plain->width());
    EXPECT_EQ(opaquePixels(transparent), 0);

    struct Case {
        std::int64_t scale;
        // The size relative to the plain capture, which was taken at scale 2: scale 1 gives 1 / 2
        // = 0.5 and scale 3 gives 3 / 2 = 1.5. The huge scale is held to the largest one, and the
        // ratio of 2 puts that at 4.
        double pixelsPerPixel;
    };
    // A scale no display has is taken as the largest a display has.
    for (const Case& testCase : {Case{1, 0.5}, Case{3, 1.5}, Case{1'000'000, 2}}) {
        SCOPED_TRACE(testCase.scale);
        armed(sim::FaultKind::otherScale, testCase.scale);
        const ImageRef rescaled = capture();
        EXPECT_EQ(rescaled->width(), std::lround(plain->width() * testCase.pixelsPerPixel));
        EXPECT_EQ(rescaled->height(), std::lround(plain->height() * testCase.pixelsPerPixel));
        EXPECT_GT(opaquePixels(rescaled), 0);
    }
    EXPECT_EQ(capture()->width(), plain->width()) << "each fault struck once";
}

TEST_F(ScreenCaptureKitTest, AStreamHandsOutItsSamplesOneFrameApartUntilStopped) {
    // Each sample pairs a status with whether it carries an image. The first has a status but no
    // image, the second an image but no attachments, and the last must still be waiting when the
    // stream stops.
    world.setCaptureStreamScript({sim::StreamSample{1, false}, sim::StreamSample{std::nullopt, true},
                                  sim::StreamSample{0, true}, sim::StreamSample{0, true}});
    const auto recorder = std::make_shared<StreamRecorder>();
    // The recorder is the delegate here and the output in the next call, so it hears of both
    // samples and stops.
    const auto stream = kit.makeStream(ContentFilter::excluding(display(), {}), itemConfiguration(1), recorder);
    stream->addStreamOutput(recorder, StreamOutputType::screen, loop);
    // Read before the start call, so the expected instants would also reveal virtual time spent on
    // starting.
    const ContinuousInstant started = ContinuousClock::now();
    run(startCapture(*stream));
    EXPECT_EQ(world.runningCaptureStreams(), 1u);
    // Frames fall due at about 16.7, 33.3, 50.0 and 66.7 ms, so 60 ms lets three through and
    // leaves the fourth pending.
    time.advance(60ms);
    const auto frame = [&](int index) { return started + index * std::chrono::microseconds(16667); };
    EXPECT_THAT(recorder->deliveries(), ElementsAre(StreamRecorder::Delivery{1, false, frame(1)},
                                                    StreamRecorder::Delivery{std::nullopt, true, frame(2)},
                                                    StreamRecorder::Delivery{0, true, frame(3)}));
    EXPECT_EQ(recorder->lastImage()->width(), std::lround(frameOf(item).width()));

    run(stopCapture(*stream));
    // Long past the fourth sample's time, so a stream that went on delivering would be noticed.
    time.advance(1s);
    EXPECT_EQ(recorder->deliveries().size(), 3u) << "nothing arrives once the stream is stopped";
    EXPECT_EQ(world.runningCaptureStreams(), 0u);
    // A stop that was asked for is not an error, so the delegate hears nothing.
    EXPECT_TRUE(recorder->stopErrors().empty());
}

TEST_F(ScreenCaptureKitTest, AStreamThatStopsOnItsOwnTellsItsDelegate) {
    // The stop comes before a perfectly good sample, which must then never be delivered.
    world.setCaptureStreamScript({sim::StreamStop{-3805}, sim::StreamSample{0, true}});
    const auto recorder = std::make_shared<StreamRecorder>();
    const auto stream = kit.makeStream(ContentFilter::excluding(display(), {}), itemConfiguration(1), recorder);
    stream->addStreamOutput(recorder, StreamOutputType::screen, loop);
    run(startCapture(*stream));
    time.advance(1s);
    EXPECT_THAT(recorder->stopErrors(), ElementsAre(-3805));
    EXPECT_TRUE(recorder->deliveries().empty()) << "a stopped stream delivers nothing more";
}

TEST_F(ScreenCaptureKitTest, StreamFailuresComeFromTheirCalls) {
    const auto recorder = std::make_shared<StreamRecorder>();
    const auto stream = kit.makeStream(ContentFilter::excluding(display(), {}), itemConfiguration(1), recorder);
    failNext("capture.addStreamOutput", 1003);
    // Adding an output fails inside the call itself and not through a task, so failureOf cannot be
    // used.
    try {
        stream->addStreamOutput(recorder, StreamOutputType::screen, loop);
        ADD_FAILURE() << "the output was taken";
    } catch (const ScreenCaptureError& error) {
        EXPECT_EQ(error.code(), 1003);
    }
    EXPECT_EQ(failureOf(stopCapture(*stream)), -1) << "a stream that never started cannot stop";
    failNext("capture.startStream", -3802);
    EXPECT_EQ(failureOf(startCapture(*stream)), -3802);
    EXPECT_EQ(world.captureCounters().streamsStarted, 0);
    // The failed start left the stream unstarted, and the same object can be started once the
    // fault is spent. The stop fault below needs it running, or the error would be -1 again.
    run(startCapture(*stream));
    failNext("capture.stopStream", 1004);
    EXPECT_EQ(failureOf(stopCapture(*stream)), 1004);
}

// The requests run on the callback queue: a link that is gone there fails the request, never the queue's thread.
TEST_F(ScreenCaptureKitTest, RequestsOverALinkThatIsGoneFailWithTheConnectionsError) {
    // Declared before the kit and the stream that use it, so it outlives both.
    GoneLink gone;
    SimulatedScreenCaptureKit unreachable(gone);
    // The link throws a LinkError, while failureOf catches ScreenCaptureError alone, so this also
    // shows that the error is translated on the way.
    EXPECT_EQ(failureOf(shareableContent(unreachable, {})), sim::kInvalidConnection);
    EXPECT_EQ(failureOf(captureImage(unreachable, ContentFilter::including(display(), {itemWindow()}),
                                     itemConfiguration(2))),
              sim::kInvalidConnection);
    // Making the stream succeeds even without a connection; the loss shows when it is started.
    const auto stream = unreachable.makeStream(ContentFilter::excluding(display(), {}), itemConfiguration(1),
                                               std::make_shared<StreamRecorder>());
    EXPECT_EQ(failureOf(startCapture(*stream)), sim::kInvalidConnection);
}

TEST_F(ScreenCaptureKitTest, PreflightAnswersWhetherCaptureIsAllowedWithoutPrompting) {
    EXPECT_TRUE(kit.preflightScreenCaptureAccess());
    world.setScreenCaptureAllowed(false);
    EXPECT_FALSE(kit.preflightScreenCaptureAccess());
    EXPECT_EQ(world.captureCounters().accessPrompts, 0);
    // Access is allowed again, so the fault is the one remaining reason for a no.
    world.setScreenCaptureAllowed(true);
    failNext("capture.preflight", 1004);
    EXPECT_FALSE(kit.preflightScreenCaptureAccess()) << "a failed call answers no";
}

}  // namespace
}  // namespace vell
