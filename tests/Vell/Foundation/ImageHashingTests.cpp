/*
 * Checks two fingerprints of an image: a coarse 64-bit one, which compares the cells of an 8 × 8
 * reduction with their mean, and an exact one over the size and the pixel bytes. The tests build
 * small images in memory and compare their hashes with fixed values or with one another. The fixed
 * values pin the bit order and the byte order, so hashes from a changed algorithm no longer match
 * them.
 */
#include "Vell/Foundation/ImageHashing.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using test::makeImage;
using test::Rgba;
using test::solidImage;

constexpr Rgba kWhite{255, 255, 255};
constexpr Rgba kBlack{0, 0, 0};

// Both hashes run on the main actor: the fixture's loop is the main one, on the test's thread.
class ImageHashingTest : public test::VirtualTimeFixture {
protected:
    // An image of `size` × `size` pixels, white where `isWhite(x, y)` holds (rows from the top), black elsewhere.
    static ImageRef pattern(int size, const std::function<bool(int, int)>& isWhite) {
        std::vector<Rgba> pixels;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) pixels.push_back(isWhite(x, y) ? kWhite : kBlack);
        }
        return makeImage(size, size, pixels);
    }
};

TEST_F(ImageHashingTest, TheAverageHashSetsBitsInMemoryOrderFromTheTopRow) {
    struct Case {
        const char* name;
        std::function<bool(int, int)> isWhite;
        std::uint64_t hash;
    };
    // Bit y * 8 + x stands for the cell in column x and row y: the top row fills bits 0 to 7, the
    // left column sets bit 0 of each byte, and cell (7, 7) is bit 63.
    for (const Case& check : {
             Case{"top row", [](int, int y) { return y == 0; }, 0xFFULL},
             Case{"left column", [](int x, int) { return x == 0; }, 0x0101010101010101ULL},
             Case{"bottom-right pixel", [](int x, int y) { return x == 7 && y == 7; }, 1ULL << 63},
         }) {
        EXPECT_EQ(averageImageHash(*pattern(8, check.isWhite)), check.hash) << check.name;
        // At 32 pixels a side a cell covers 4 × 4 pixels, so pixel (31, 31) falls in cell (7, 7)
        // and the hash must not change.
        EXPECT_EQ(averageImageHash(*pattern(32, [&](int x, int y) { return check.isWhite(x / 4, y / 4); })), check.hash)
            << check.name << ", four times as large";
    }
}

TEST_F(ImageHashingTest, EqualReducedPixelsSetEveryBit) {
    // A cell equal to the mean counts as set; under a strict comparison a solid image would hash
    // to 0.
    EXPECT_EQ(averageImageHash(*solidImage(8, 8, {90, 90, 90})), ~0ULL);
    EXPECT_EQ(averageImageHash(*solidImage(1, 1, {90, 90, 90})), averageImageHash(*solidImage(8, 8, {90, 90, 90})))
        << "a single pixel hashes as a solid image of its grey";
    EXPECT_EQ(averageImageHash(*solidImage(3, 5, {0, 0, 0, 0})), ~0ULL) << "transparent reduces to black everywhere";
}

TEST_F(ImageHashingTest, TheExactHashIsFnv1aOverTheSizeAndThePremultipliedRGBABytes) {
    EXPECT_EQ(exactImageHash(*solidImage(1, 1, {255, 0, 0})), 0x1f2de58ace71d5f3ULL);
    const std::vector<Rgba> redBlue{{255, 0, 0}, {0, 0, 255}};
    EXPECT_EQ(exactImageHash(*makeImage(2, 1, redBlue)), 0x2f4a128f99ad00baULL);
    EXPECT_EQ(exactImageHash(*makeImage(1, 2, redBlue)), 0xbb36145d7c757c5aULL)
        << "the same pixels in another shape hash differently";
}

TEST_F(ImageHashingTest, TheExactHashChangesWithAnyPixelAndTheAverageHashNeedNot) {
    auto pixels = std::vector<Rgba>(64, Rgba{100, 100, 100});
    const auto original = makeImage(8, 8, pixels);
    // One step of red in column 2, row 1. The solid original has every bit set, so the average
    // hashes agree only if this step does not lift the mean above the other 63 pixels.
    pixels[10] = {101, 100, 100};
    const auto changed = makeImage(8, 8, pixels);
    EXPECT_NE(exactImageHash(*original), exactImageHash(*changed));
    EXPECT_EQ(averageImageHash(*original), averageImageHash(*changed));
}

}  // namespace
}  // namespace vell
