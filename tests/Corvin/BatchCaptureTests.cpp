/*
 * Runs the batch capture against a simulated window server and checks what becomes of a request:
 * which windows get a frame, in what order and with which pixels. A test first arranges the world
 * (items added, removed, blanked, or a fault armed), then calls the fixture's capture(), which
 * hands the request to a BatchCapture wired to the simulated composites. Three results are read
 * together: the frames, the flag that tells whether a composite was taken, and the log lines or
 * recorded calls, which tell apart the ways a batch can end with no frames.
 */
#include "Corvin/BatchCapture.h"
#include "Platform/Geometry/RectOperations.h"
#include "Platform/Simulated/SkyLight/SimulatedWindowListImage.h"
#include "Simulator/Model/Pixels.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Shared/Messages/FrameWindows.h"
#include "tests/Shared/WindowServer/WindowServerFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace vell::Corvin {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::windowsOf;

constexpr std::uint32_t kOption = 9;
constexpr double kScale = 2;  // the MacBook's

// The window server's premultiplied blue, green, red and alpha of a straight RGBA pixel.
std::vector<std::uint8_t> framePixel(const std::uint8_t* rgba) {
    // Rounds to the nearest value: 200 at alpha 128 gives 100.39, so 100. An opaque pixel keeps
    // its colors, a transparent one becomes all zeros.
    const auto premultiplied = [&](std::uint8_t value) {
        return static_cast<std::uint8_t>(std::lround(value * rgba[3] / 255.0));
    };
    return {premultiplied(rgba[2]), premultiplied(rgba[1]), premultiplied(rgba[0]), rgba[3]};
}

// The batch capture over the simulated MacBook, its composites from the simulated window server's image function.
class BatchCaptureTest : public test::WindowServerFixture {
protected:
    BatchCapture::Outcome capture(std::vector<WindowID> windows, double scale = kScale) {
        // Made anew for each call, so that a test may replace compositeSource beforehand and have
        // its own source used.
        const BatchCapture batch(bridging, compositeSource, diagnostics.logger("CaptureListener"));
        return batch.captureFrames(windows, kOption, scale);
    }

    // Leaves out the other recorded calls, so a test can count composites whatever else the batch
    // asked the window server.
    std::vector<std::string> compositeCalls() {
        std::vector<std::string> found;
        for (const auto& call : calls()) {
            if (call.starts_with("windowListImage")) found.push_back(call);
        }
        return found;
    }

    // The frame shows the item's own image exactly.
    void expectShowsItem(const Frame& frame, sim::StatusItemID item) const {
        // The sizes are asserted before the pixels, since the loops index both images by the
        // item's width and height. Rows of the frame are stepped by bytesPerRow, not by four times
        // the width, because they may be padded.
        const sim::ItemImage image = world.itemWindowImage(item);
        ASSERT_EQ(frame.width, image.width);
        ASSERT_EQ(frame.height, image.height);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const auto* framed = &frame.pixels[static_cast<std::size_t>(y * frame.bytesPerRow + 4 * x)];
                ASSERT_EQ(std::vector<std::uint8_t>(framed, framed + 4), framePixel(&image.rgba[sim::pixelOffset(image, x, y)]))
                    << "pixel " << x << ", " << y << " of window " << frame.windowID;
            }
        }
    }

    // Ignores the option, so kOption never reaches the simulated window server. The call goes over
    // the fixture's link, which is why it shows among the recorded calls and why an armed fault
    // can make it fail.
    BatchCapture::CompositeCapture compositeSource = [this](const std::vector<WindowID>& windows, std::uint32_t) {
        return simulatedWindowListImage(link, kNullRect, windows);
    };
};

TEST_F(BatchCaptureTest, OneCompositeOfTheCurrentItemWindowsGivesAFrameOfEachInRequestOrder) {
    const WindowID menuBar = menuBarWindowOf(builtIn);
    // The entries to drop stand between and after the two kept, so leaving them out must not
    // disturb the order; the repeat of `left` counts at its first place.
    const auto outcome = capture({windowNumberOf(left), 0, 4242, menuBar, windowNumberOf(right), windowNumberOf(left)});

    EXPECT_TRUE(outcome.tookComposite);
    ASSERT_THAT(windowsOf(outcome.frames), ElementsAre(windowNumberOf(left), windowNumberOf(right)))
        << "0, a window that does not exist, the menu bar and the repeat are left out";
    expectShowsItem(outcome.frames[0], left);
    expectShowsItem(outcome.frames[1], right);
    EXPECT_EQ(outcome.frames[0].scale, kScale);
    EXPECT_THAT(compositeCalls(), ElementsAre("windowListImage")) << "one composite for the whole batch";
}

TEST_F(BatchCaptureTest, AScaleThatIsNotAFinitePositiveNumberGivesNothingWithoutAskingTheWindowServer) {
    // NaN needs its own case: every ordered comparison with it is false, so a plain test for zero
    // or less would let it pass.
    for (const double scale : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const auto outcome = capture({windowNumberOf(right)}, scale);
        EXPECT_THAT(outcome.frames, IsEmpty()) << scale;
        EXPECT_FALSE(outcome.tookComposite) << scale;
    }
    // Checks all calls, not only composites: the scale has to be refused before even the windows'
    // bounds are looked up.
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(BatchCaptureTest, AtMostSixtyFourWindowsAreCapturedTheFirstOnesOfTheRequest) {
    std::vector<WindowID> requested;
    // Narrow items, 20 points each, so that the count ends the batch and not the spread or the
    // size of the frames.
    for (int i = 0; i < 70; ++i) requested.push_back(windowNumberOf(addItem(app, "item" + std::to_string(i), 100 + i, 20)));
    const auto outcome = capture(requested);
    EXPECT_EQ(windowsOf(outcome.frames), std::vector<WindowID>(requested.begin(), requested.begin() + 64));
}

TEST_F(BatchCaptureTest, AWindowThatLeftBeforeTheBatchIsDroppedWithoutALine) {
    // The number is taken while the item still exists, as a client holds one from an earlier list.
    // A window gone since then is ordinary, so nothing is logged.
    const WindowID gone = windowNumberOf(left);
    world.removeStatusItem(left);
    EXPECT_THAT(windowsOf(capture({gone, windowNumberOf(right)}).frames), ElementsAre(windowNumberOf(right)));
    EXPECT_THAT(logged("CaptureListener"), IsEmpty());
}

TEST_F(BatchCaptureTest, ACompositeOfAnotherWidthIsCountedButGivesNoFrames) {
    // The two items span 60 points, so scale 1 expects 60 pixels, while the simulated display
    // draws at 2 and returns 120. Frames cut at the wrong scale would show the wrong pixels, so
    // none are given.
    const auto outcome = capture({windowNumberOf(right), windowNumberOf(left)}, 1);
    EXPECT_TRUE(outcome.tookComposite);
    EXPECT_THAT(outcome.frames, IsEmpty());
    EXPECT_THAT(logged("CaptureListener"), ElementsAre("[DEBUG] captureFrames: width mismatch (expected 60.0, got 120)"));
}

TEST_F(BatchCaptureTest, NoCompositeIsLoggedAndNotCounted) {
    // The fault makes the source return no image, so unlike a composite of the wrong width this
    // one does not count as taken.
    arm("windowListImage", sim::FaultKind::errorCode);
    const auto outcome = capture({windowNumberOf(right), windowNumberOf(left)});
    EXPECT_FALSE(outcome.tookComposite);
    EXPECT_THAT(outcome.frames, IsEmpty());
    EXPECT_THAT(logged("CaptureListener"), ElementsAre("[DEBUG] captureFrames: SkyLight returned nil for 2 windows"));
}

TEST_F(BatchCaptureTest, AWhollyTransparentCompositeIsCountedButGivesNoFrames) {
    // An empty glyph draws nothing, which leaves every pixel of the composite at alpha zero.
    world.setGlyph(right, "");
    const auto outcome = capture({windowNumberOf(right)});
    EXPECT_TRUE(outcome.tookComposite);
    EXPECT_THAT(outcome.frames, IsEmpty());
    EXPECT_THAT(logged("CaptureListener"), IsEmpty());
}

TEST_F(BatchCaptureTest, WindowsSpreadWiderThanACaptureMayBeAreNotCapturedAtAll) {
    const sim::StatusItemID divider = addItem(app, "divider", 15, 9000);  // pushes `left` far off to the left
    // At scale 2 the divider alone is 18000 pixels wide. The whole batch is given up before a
    // composite is asked for, and `right` is not captured on its own.
    const auto outcome = capture({windowNumberOf(right), windowNumberOf(divider), windowNumberOf(left)});
    EXPECT_FALSE(outcome.tookComposite);
    EXPECT_THAT(outcome.frames, IsEmpty());
    EXPECT_THAT(compositeCalls(), IsEmpty());
    EXPECT_THAT(logged("CaptureListener"), IsEmpty());
}

TEST_F(BatchCaptureTest, RowsKeepThePaddingTheBitmapChose) {
    const sim::StatusItemID odd = addItem(app, "odd", 5, 30.5);  // 61 pixels: 244 bytes a row, padded to 256
    const auto outcome = capture({windowNumberOf(odd)});
    ASSERT_EQ(outcome.frames.size(), 1u);
    EXPECT_EQ(outcome.frames[0].width, 61);
    EXPECT_EQ(outcome.frames[0].bytesPerRow, 256);
    // The last row is padded like the others, so a reader can step by bytesPerRow to the end.
    EXPECT_EQ(outcome.frames[0].pixels.size(), static_cast<std::size_t>(256 * outcome.frames[0].height));
    expectShowsItem(outcome.frames[0], odd);
}

// Five 400-point items at eight pixels a point make frames of 3.6 MiB each: the fifth would pass 16 MiB.
TEST_F(BatchCaptureTest, FramesStopBeforeTheOneThatWouldPassSixteenMebibytes) {
    constexpr double kFineScale = 8;
    std::vector<WindowID> wide;
    for (int i = 0; i < 5; ++i) wide.push_back(windowNumberOf(addItem(app, "wide" + std::to_string(i), 1 + i, 400)));
    Rect area = kNullRect;
    for (const WindowID window : wide) area = unionOf(area, world.windows().find(window)->bounds);
    // Stands in for the simulated source, which draws at the display's scale of 2 and would fail
    // the width check at 8. The image covers the union of the five windows, and it is opaque so
    // that it is not dropped as transparent.
    compositeSource = [&](const std::vector<WindowID>&, std::uint32_t) {
        return test::solidImage(static_cast<int>(area.width() * kFineScale),
                                static_cast<int>(area.height() * kFineScale), test::Rgba{10, 20, 30, 255});
    };
    const auto outcome = capture(wide, kFineScale);
    // Four frames come to about 14.4 MiB and the fifth would make 18. Those already cut are kept;
    // only the rest is left out.
    EXPECT_EQ(windowsOf(outcome.frames), std::vector<WindowID>(wide.begin(), wide.begin() + 4));
}

}  // namespace
}  // namespace vell::Corvin
