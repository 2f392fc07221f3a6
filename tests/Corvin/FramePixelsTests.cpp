/*
 * Checks how an image becomes the bytes of a frame, and when such bytes count as blank. The
 * conversion tests pass small images to makeFramePixels and look at the leading bytes, the row
 * length or whether there is a result at all. The isBlank cases form a table in which each row
 * becomes a test of its own, run on a zeroed buffer with at most one byte set.
 */
#include "Corvin/FramePixels.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace vell::Corvin {
namespace {

using test::Rgba;

TEST(FramePixelsTest, AOnePixelImageBecomesOnePaddedRowOfBlueGreenRedAlpha) {
    const auto pixels = makeFramePixels(*test::solidImage(1, 1, Rgba{200, 100, 50, 255}));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->bytesPerRow, 16) << "rows start on 16-byte boundaries";
    ASSERT_EQ(pixels->bytes.size(), 16u);
    EXPECT_EQ((std::vector<std::uint8_t>(pixels->bytes.begin(), pixels->bytes.begin() + 4)),
              (std::vector<std::uint8_t>{50, 100, 200, 255}));
}

TEST(FramePixelsTest, AnImageOfAnotherLayoutIsReorderedAndKeepsItsPremultipliedColour) {
    // Red, green, blue, alpha in memory, alpha premultiplied: half-transparent pure red.
    const ImageFormat format{1, 1, 8, 32, 4, ColorSpace::sRGB, kPremultipliedLast32Big};
    // Red stays 128 beside alpha 128; undoing the premultiplication would turn it into 255.
    const auto image = CGImage::create(format, {128, 0, 0, 128});
    const auto pixels = makeFramePixels(*image);
    ASSERT_TRUE(pixels);
    EXPECT_EQ((std::vector<std::uint8_t>(pixels->bytes.begin(), pixels->bytes.begin() + 4)),
              (std::vector<std::uint8_t>{0, 0, 128, 128}));
}

TEST(FramePixelsTest, AnImageNeedingMoreThanFourMebibytesIsNotConverted) {
    EXPECT_TRUE(makeFramePixels(*test::solidImage(1024, 1024, Rgba{})));  // exactly 4 MiB
    EXPECT_FALSE(makeFramePixels(*test::solidImage(2048, 1024, Rgba{})));
}

struct BlankCase {
    const char* name;
    std::int64_t width;
    std::int64_t height;
    std::int64_t bytesPerRow;
    // A case without rows has to give its size itself, as the calculated size would be 0 and
    // setting the visible byte through at() would throw.
    std::size_t bufferSize;  // 0: height × bytesPerRow
    std::optional<std::size_t> visibleAlphaAt;  // the one byte set to non-zero
    std::uint8_t alpha;
    bool blank;
};

class IsBlankTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(IsBlankTest, TellsUnusableOrInvisibleBuffersFromVisibleOnes) {
    const BlankCase& c = GetParam();
    std::vector<std::uint8_t> pixels(c.bufferSize ? c.bufferSize : static_cast<std::size_t>(c.height * c.bytesPerRow));
    if (c.visibleAlphaAt) pixels.at(*c.visibleAlphaAt) = c.alpha;
    EXPECT_EQ(isBlank(pixels, c.width, c.height, c.bytesPerRow), c.blank);
}

// Three pixels fill bytes 0 to 11 of a 16-byte row, so offset 27 is the alpha of the second row's
// last pixel and offset 15 is padding. From OneByteShort on, the first pixel is opaque, so only
// the dimensions can make the answer true: 31 bytes instead of 32, 11 bytes a row instead of 12,
// or 1025 rows of 4096 bytes, one row over 4 MiB.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsBlankTest,
    ::testing::Values(
        BlankCase{"WhollyTransparent", 3, 2, 16, 0, std::nullopt, 0, true},
        BlankCase{"AlphaOneInTheLastPixel", 3, 2, 16, 0, 16 + 2 * 4 + 3, 1, false},
        BlankCase{"AlphaOneInTheFirstPixel", 3, 2, 16, 0, 3, 1, false},
        BlankCase{"VisibleOnlyInThePaddingOfARow", 3, 2, 16, 0, 3 * 4 + 3, 255, true},
        BlankCase{"OneByteShort", 3, 2, 16, 31, 3, 255, true},
        BlankCase{"WidthAboveTheLargestSide", 16385, 1, 16385 * 4, 0, 3, 255, true},
        BlankCase{"NoRows", 3, 0, 16, 16, 3, 255, true},
        BlankCase{"RowsShorterThanFourBytesAPixel", 3, 2, 11, 32, 3, 255, true},
        BlankCase{"MoreThanFourMebibytes", 1024, 1025, 4096, 0, 3, 255, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vell::Corvin
