/*
 * Pins the bitmap layout number of Corvin::Frame and what its equality means. Fields are compared
 * by value, the scale as a floating-point number and the pixels byte by byte, so a frame whose
 * scale is not a number differs even from itself.
 */
#include "MessageSamples.h"

#include "Shared/Messages/CorvinResponse.h"

#include <gtest/gtest.h>

#include <limits>

namespace vell::test {
namespace {

TEST(FrameTest, PixelLayoutIsLittleEndianPremultipliedAlphaFirst) {
    // In CoreGraphics terms this is 8192 for 32-bit little-endian order plus 2 for premultiplied
    // alpha first.
    EXPECT_EQ(Corvin::Frame::bitmapInfo, 8194u);
}

TEST(FrameTest, EqualityComparesNumbersAndEveryPixelByte) {
    const auto with = [](auto change) {
        auto frame = sampleFrame();
        change(frame);
        return frame;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Flipping pixels[10] touches only row padding: two 4-byte pixels fill bytes 0 to 7 of the 12.
    // Padding therefore counts in equality too.
    const struct {
        const char* name;
        Corvin::Frame left;
        Corvin::Frame right;
        bool equal;
    } cases[] = {
        {"same fields", sampleFrame(), sampleFrame(), true},
        {"signed zeros as scale", with([](auto& f) { f.scale = 0.0; }), with([](auto& f) { f.scale = -0.0; }), true},
        {"one pixel byte apart", sampleFrame(), with([](auto& f) { f.pixels[10] ^= 1; }), false},
        {"a byte shorter", sampleFrame(), with([](auto& f) { f.pixels.pop_back(); }), false},
        {"another window", sampleFrame(), with([](auto& f) { f.windowID += 1; }), false},
        {"another row length", sampleFrame(), with([](auto& f) { f.bytesPerRow = 8; }), false},
        {"both scales not a number", with([=](auto& f) { f.scale = nan; }), with([=](auto& f) { f.scale = nan; }),
         false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.left == testCase.right, testCase.equal) << testCase.name;
    }
}

TEST(FrameTest, AnAnswerHoldingAFrameWithoutAScaleEqualsNothing) {
    auto frame = sampleFrame();
    frame.scale = std::numeric_limits<double>::quiet_NaN();
    const auto answer = Corvin::Response::captureBatch({1, 2, {frame}});
    // The unequal scale carries up through the frame list to the whole answer, even with the same
    // object on both sides.
    EXPECT_NE(answer, answer);
}

}  // namespace
}  // namespace vell::test
