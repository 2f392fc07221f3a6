/*
 * Gives Corvin::isPlausibleFrame a table of frames and compares its verdicts. A helper builds each
 * frame from its claimed sizes and fills in as many bytes as they call for, so a row is normally
 * refused for its one odd value. Width, height and total size are tried at the limit and just past
 * it.
 */
#include "Vell/Items/CorvinFramePlausibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vell {
namespace {

using Corvin::Frame;

// The bytes a frame claims to hold, but never more than the checks allow, so that huge claims do not allocate.
std::int64_t claimedBytes(std::int64_t bytesPerRow, std::int64_t height) {
    if (bytesPerRow <= 0 || height <= 0) return 0;
    // Dividing the limit avoids a product that could overflow: 4 rows of 2^62 + 4 bytes would wrap
    // to 16.
    if (bytesPerRow > Corvin::kMaxFramePixelBytes / height) return Corvin::kMaxFramePixelBytes;
    return bytesPerRow * height;
}

// missingBytes must not exceed the claimed size, or the cast would turn a negative count into a
// huge one.
Frame frame(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow, double scale = 2,
            std::int64_t missingBytes = 0) {
    const auto claimed = claimedBytes(bytesPerRow, height);
    return {.windowID = 1, .width = width, .height = height, .bytesPerRow = bytesPerRow, .scale = scale,
            .pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(claimed - missingBytes))};
}

TEST(CorvinFramePlausibilityTest, KeepsOnlyFramesThatCanStandForAWindowImage) {
    // Equals 2^62 - 1; times 16384 it would wrap to -16384, which is below every upper limit.
    constexpr auto kHugeRow = std::numeric_limits<std::int64_t>::max() / 2;
    // For example, 16384 pixels need rows of 65536 bytes, and 64 such rows make exactly 4 MiB,
    // while 5 rows of 838861 bytes make 4194305, one too many.
    const struct {
        const char* name;
        Frame frame;
        bool plausible;
    } cases[] = {
        {"one pixel", frame(1, 1, 4), true},
        {"padded rows", frame(3, 2, 16), true},
        {"widest", frame(16384, 64, 65536), true},
        {"too wide", frame(16385, 1, 65540), false},
        {"tallest", frame(1, 16384, 256), true},
        {"too tall", frame(1, 16385, 4), false},
        {"no width", frame(0, 4, 4), false},
        {"no height", frame(4, 0, 16), false},
        {"negative height", frame(4, -1, 16), false},
        {"rows shorter than four bytes a pixel", frame(4, 4, 15), false},
        {"exactly 4 MiB", frame(1024, 1024, 4096), true},
        {"one byte over 4 MiB", frame(1, 5, 838861), false},
        {"pixels one byte short", frame(4, 4, 16, 2, 1), false},
        {"scale 0", frame(4, 4, 16, 0), false},
        {"negative scale", frame(4, 4, 16, -1), false},
        {"infinite scale", frame(4, 4, 16, std::numeric_limits<double>::infinity()), false},
        {"scale not a number", frame(4, 4, 16, std::nan("")), false},
        // Products that wrap around in 64 bits must not slip through as small sizes.
        {"huge rows, tallest", frame(1, 16384, kHugeRow), false},
        {"rows whose size wraps to 16 bytes", frame(1, 4, (std::int64_t{1} << 62) + 4), false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Corvin::isPlausibleFrame(testCase.frame), testCase.plausible) << testCase.name;
    }
}

}  // namespace
}  // namespace vell
