/*
 * Checks how a frame from the capture service is turned into an image. A frame is refused with a
 * null image when it is too large, its rows are too short, its scale is not a positive finite
 * number or its pixels are missing. An accepted one keeps its size, row length and bytes, padding
 * included.
 */
#include "Vell/ImageCache/CaptureServiceFrameImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vell {
namespace {

using Corvin::Frame;

// A frame whose rows are `bytesPerRow` long, with `height` rows of pixels.
Frame frame(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow, double scale = 2) {
    // The buffer covers whole rows, padding included, so these frames have exactly as many bytes
    // as their rows and height call for.
    return {.windowID = 1, .width = width, .height = height, .bytesPerRow = bytesPerRow, .scale = scale,
            .pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(bytesPerRow * height), 0x80)};
}

TEST(CaptureServiceFrameImageTest, AFrameWithinTheLimitsBecomesAnImageOfItsSizeAndRows) {
    // A pixel takes four bytes. 1024 rows of 4096 bytes make 4,194,304 bytes, the largest size
    // accepted; 8 pixels need 32 bytes, so rows of 31 are refused; 3 pixels need 12, so rows of 16
    // carry 4 bytes of padding. The last case skips the helper to declare a size without any bytes
    // behind it.
    const struct {
        const char* name;
        Frame frame;
        bool accepted;
    } cases[] = {
        {"4 MiB exactly", frame(1024, 1024, 4096), true},
        {"one row more than 4 MiB", frame(1024, 1025, 4096), false},
        {"rows one byte short of four a pixel", frame(8, 2, 31), false},
        {"padded rows", frame(3, 2, 16), true},
        {"scale 0", frame(2, 2, 8, 0), false},
        {"negative scale", frame(2, 2, 8, -2), false},
        {"infinite scale", frame(2, 2, 8, std::numeric_limits<double>::infinity()), false},
        {"scale not a number", frame(2, 2, 8, std::nan("")), false},
        {"no pixels", Frame{.windowID = 1, .width = 2, .height = 2, .bytesPerRow = 8, .scale = 2}, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Frame sent = testCase.frame;
        const ImageRef image = imageOfFrame(testCase.frame);
        ASSERT_EQ(image != nullptr, testCase.accepted);
        if (!image) continue;
        EXPECT_EQ(image->width(), sent.width);
        EXPECT_EQ(image->height(), sent.height);
        EXPECT_EQ(image->bytesPerRow(), static_cast<std::size_t>(sent.bytesPerRow));
        EXPECT_EQ(image->bitsPerComponent(), 8);
        EXPECT_EQ(image->bitsPerPixel(), 32);
        EXPECT_EQ(image->colorSpace(), ColorSpace::deviceRGB);
        EXPECT_EQ(image->bitmapInfo().raw, 8194u);
        EXPECT_TRUE(std::ranges::equal(image->data(), sent.pixels)) << "the frame's bytes, as they came";
    }
}

// Blue, green, red, alpha in memory, premultiplied; the second row starts a whole padded row further on.
TEST(CaptureServiceFrameImageTest, PixelsAreReadAsTheServiceLaysThemOut) {
    Frame padded = frame(1, 2, 8);
    // Each row holds one pixel and four bytes of padding, so the second pixel starts at byte 8.
    // Its bytes 40, 50, 60, 255 must read as red 60, green 50, blue 40; a reader that ignored the
    // padding would start at byte 4 and find zeros.
    padded.pixels = {10, 20, 30, 255, 0, 0, 0, 0, 40, 50, 60, 255, 0, 0, 0, 0};
    const ImageRef image = imageOfFrame(padded);
    ASSERT_TRUE(image);
    const Pixel top = image->pixel(0, 0);
    const Pixel bottom = image->pixel(0, 1);
    EXPECT_EQ((std::vector<double>{top.red, top.green, top.blue, top.alpha}), (std::vector<double>{30, 20, 10, 255}));
    EXPECT_EQ((std::vector<double>{bottom.red, bottom.green, bottom.blue, bottom.alpha}),
              (std::vector<double>{60, 50, 40, 255}));
}

}  // namespace
}  // namespace vell
