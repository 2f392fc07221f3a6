/*
 * Checks how a list of colour samples is reduced to a few weighted swatches. Samples are grouped
 * into coarse buckets, the fullest buckets come first, and a colour too close to one already
 * chosen is skipped. The constructor arguments are the samples, the largest number of swatches and
 * the minimum distance between them.
 */
#include "Vell/Foundation/WallpaperPalette.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vell {
namespace {

using Sample = WallpaperPalette::Sample;
using Swatch = WallpaperPalette::Swatch;
using ::testing::ElementsAre;

std::vector<Sample> repeated(Sample sample, int count) {
    return std::vector<Sample>(static_cast<std::size_t>(count), sample);
}

std::vector<Sample> joined(std::initializer_list<std::vector<Sample>> groups) {
    std::vector<Sample> all;
    for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
}

TEST(WallpaperPalette, IsEmptyWithoutSamplesOrSwatchesToFill) {
    EXPECT_TRUE(WallpaperPalette({}, 5, 0.25).swatches.empty());
    EXPECT_TRUE(WallpaperPalette(repeated({1, 0, 0}, 3), 0, 0.25).swatches.empty());
    // A negative limit has to be caught before it is used as a size, where it would turn into a
    // huge unsigned number.
    EXPECT_TRUE(WallpaperPalette(repeated({1, 0, 0}, 3), -1, 0.25).swatches.empty());
}

TEST(WallpaperPalette, OneColourGivesOneSwatchOfFullWeight) {
    const auto palette = WallpaperPalette(repeated({0.25, 0.5, 0.75}, 100), 5, 0.25);
    EXPECT_THAT(palette.swatches, ElementsAre(Swatch{0.25, 0.5, 0.75, 1.0}));
}

// Clamping affects the choice of bucket and not the average: -0.2 is counted at level 0, yet the
// mean of 0 and -0.2 stays -0.1.
TEST(WallpaperPalette, BucketsByFiveBitLevelsButAveragesTheRawValues) {
    EXPECT_THAT(WallpaperPalette({{1.0, 0, 0}, {0.99, 0, 0}}, 5, 0.25).swatches, ElementsAre(Swatch{0.995, 0, 0, 1.0}))
        << "1.0 and 0.99 share level 31";
    const auto palette = WallpaperPalette({{0.0, 0.5, 0.5}, {-0.2, 0.5, 0.5}}, 5, 0.25);
    ASSERT_EQ(palette.swatches.size(), 1u) << "0 and -0.2 share level 0";
    EXPECT_DOUBLE_EQ(palette.swatches[0].red, -0.1);
}

TEST(WallpaperPalette, EqualCountsGoInAscendingBucketOrder) {
    // The samples go in as red, green, blue and come out reversed, so the order cannot stem from
    // the input. A bucket number packs red, green and blue at five bits each: 31 × 1024 = 31744
    // for red, 31 × 32 = 992 for green, 31 for blue.
    const auto palette =
        WallpaperPalette(joined({repeated({1, 0, 0}, 2), repeated({0, 1, 0}, 2), repeated({0, 0, 1}, 2)}), 5, 0.25);
    ASSERT_EQ(palette.swatches.size(), 3u);
    EXPECT_EQ(palette.swatches[0].blue, 1) << "bucket 31";
    EXPECT_EQ(palette.swatches[1].green, 1) << "bucket 992";
    EXPECT_EQ(palette.swatches[2].red, 1) << "bucket 31744";
}

TEST(WallpaperPalette, SkipsColoursCloserThanTheMinimumDistance) {
    // The larger group of three is chosen first, and the pair is then measured against it.
    const std::vector<Sample> near = joined({repeated({0.5, 0.5, 0.5}, 3), repeated({0.7, 0.5, 0.5}, 2)});
    EXPECT_EQ(WallpaperPalette(near, 5, 0.25).swatches.size(), 1u) << "0.2 apart";
    // 0.5, 0.75 and 0.25 are exact in binary, so this really tests the boundary and not a rounding
    // error.
    const std::vector<Sample> apart = joined({repeated({0.5, 0.5, 0.5}, 3), repeated({0.75, 0.5, 0.5}, 2)});
    EXPECT_EQ(WallpaperPalette(apart, 5, 0.25).swatches.size(), 2u) << "exactly 0.25 apart is accepted";
}

TEST(WallpaperPalette, WeighsEachSwatchByItsShareOfAllSamples) {
    const auto samples = joined({repeated({1, 0, 0}, 5), repeated({0, 1, 0}, 3), repeated({0, 0, 1}, 2)});
    EXPECT_THAT(WallpaperPalette(samples, 5, 0.25).swatches,
                ElementsAre(Swatch{1, 0, 0, 0.5}, Swatch{0, 1, 0, 0.3}, Swatch{0, 0, 1, 0.2}));
    // Cutting the list to two swatches does not rescale the weights: they remain shares of all ten
    // samples and add up to 0.8.
    EXPECT_THAT(WallpaperPalette(samples, 2, 0.25).swatches, ElementsAre(Swatch{1, 0, 0, 0.5}, Swatch{0, 1, 0, 0.3}));
}

TEST(WallpaperPalette, SurvivesSamplesThatAreNotNumbers) {
    // A NaN fails every ordered comparison and has no integer value, so it needs care when a level
    // is chosen. Which swatch it ends up in is left open here.
    const auto palette = WallpaperPalette({{std::nan(""), 0, 0}, {0, 0, 0}}, 5, 0.25);
    EXPECT_FALSE(palette.swatches.empty());
}

}  // namespace
}  // namespace vell
