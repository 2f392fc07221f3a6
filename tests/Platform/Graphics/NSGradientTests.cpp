/*
 * Checks how a gradient sorts and mixes its stops, which inputs yield no gradient, and what it
 * paints into a bitmap. The colour tests read interpolatedColor and stops directly, while the
 * drawing test needs a GraphicsContextScope around draw, since draw paints into whatever context
 * is current and reports false without one. The last two tests cover what gradients rest on:
 * colour space profiles, and the equality, hash and alpha copy of colours.
 */
#include "Platform/Graphics/BitmapContext.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/NSGradient.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace vell {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;

const CGColor kRed{ColorSpace::sRGB, {1, 0, 0, 1}};
// Fully transparent but still blue, so a mix with it shows whether colour and alpha are
// interpolated separately.
const CGColor kClearBlue{ColorSpace::displayP3, {0, 0, 1, 0}};
// Grey carries two components, level and alpha, and so must be widened to four before it can join
// an RGB gradient.
const CGColor kGrey{ColorSpace::deviceGray, {0.5, 1}};

TEST(NSGradient, RunsLinearlyBetweenNeighboursAndHoldsTheEndColoursBeyond) {
    // The two colours come from different spaces, and neither is the gradient's own, so any
    // conversion would change the numbers expected below.
    const auto gradient = NSGradient::create({kRed, kClearBlue}, {0.25, 0.75}, ColorSpace::extendedDisplayP3);
    ASSERT_TRUE(gradient);
    const struct {
        double location;
        // Halfway between the stops, 0.5 gives (0.5, 0, 0.5, 0.5); 0.625 is three quarters of the
        // way, (0.625 - 0.25) / 0.5 = 0.75, so red and alpha fall to 0.25 and blue rises to 0.75.
        // The components are mixed straight, not premultiplied by alpha. A NaN location takes the
        // first colour.
        std::vector<double> components;
    } cases[] = {
        {-3, {1, 0, 0, 1}},        {0.25, {1, 0, 0, 1}}, {0.5, {0.5, 0, 0.5, 0.5}},
        {0.625, {0.25, 0, 0.75, 0.25}}, {0.75, {0, 0, 1, 0}},  {9, {0, 0, 1, 0}},
        {std::numeric_limits<double>::quiet_NaN(), {1, 0, 0, 1}},
    };
    for (const auto& [location, components] : cases) {
        SCOPED_TRACE(location);
        const CGColor color = gradient->interpolatedColor(location);
        EXPECT_EQ(color.space, ColorSpace::extendedDisplayP3) << "taken into the gradient's space, not converted";
        ASSERT_EQ(color.components.size(), 4u);
        for (std::size_t index = 0; index < 4; ++index) {
            EXPECT_THAT(color.components[index], DoubleNear(components[index], 1e-12));
        }
    }
}

TEST(NSGradient, OrdersItsColoursByLocationKeepingTheOrderOfEqualOnes) {
    const CGColor green{ColorSpace::sRGB, {0, 1, 0, 1}};
    // Colours and locations pair up by index before sorting, so the stops become grey 0, red 0.5,
    // clear blue 0.5, green 1. Red and blue share a location, which makes the sort's stability
    // visible.
    const auto gradient = NSGradient::create({green, kRed, kGrey, kClearBlue}, {1, 0.5, 0, 0.5}, ColorSpace::sRGB);
    ASSERT_TRUE(gradient);
    std::vector<double> locations;
    for (const auto& stop : gradient->stops()) locations.push_back(stop.location);
    EXPECT_THAT(locations, ElementsAre(0, 0.5, 0.5, 1));
    EXPECT_EQ(gradient->stops()[0].color, (CGColor{ColorSpace::sRGB, {0.5, 0.5, 0.5, 1}})) << "grey taken as RGB";
    EXPECT_EQ(gradient->stops()[1].color.components, kRed.components) << "red came first";
    EXPECT_EQ(gradient->interpolatedColor(0.5).components, kClearBlue.components)
        << "at a shared location the later colour holds onwards";
    // Halfway from grey to red: the mix below the shared location uses red, the earlier of the
    // two, giving (0.5 + 1) / 2 = 0.75 and (0.5 + 0) / 2 = 0.25.
    EXPECT_EQ(gradient->interpolatedColor(0.25).components, (std::vector<double>{0.75, 0.25, 0.25, 1}));
}

TEST(NSGradient, IsMadeOfColoursThatFitTheirSpaceInAnRGBSpaceOnly) {
    EXPECT_FALSE(NSGradient::create({}, {}, ColorSpace::sRGB));
    EXPECT_FALSE(NSGradient::create({kRed}, {0, 1}, ColorSpace::sRGB));
    EXPECT_FALSE(NSGradient::create({kRed}, {0}, ColorSpace::deviceGray));
    // Two components do not fill an RGB colour, which needs three and an alpha; one bad colour
    // rejects the whole gradient.
    EXPECT_FALSE(NSGradient::create({kRed, CGColor{ColorSpace::sRGB, {1, 0}}}, {0, 1}, ColorSpace::sRGB));
    EXPECT_FALSE(NSGradient::create({kRed}, {std::nan("")}, ColorSpace::sRGB)) << "nothing left to draw";
    const auto single = NSGradient::create({kRed}, {0.3}, ColorSpace::extendedSRGB);
    ASSERT_TRUE(single);
    // With a single stop there is no neighbour to mix with, so its colour holds at other locations
    // too.
    EXPECT_EQ(single->interpolatedColor(0.9).components, kRed.components);
}

TEST(NSGradient, DrawsLeftToRightIntoTheCurrentContext) {
    const auto gradient = NSGradient::create({kRed, CGColor{ColorSpace::sRGB, {0, 0, 1, 1}}}, {0, 1}, ColorSpace::sRGB);
    ASSERT_TRUE(gradient);
    auto context = BitmapContext::create(4, 2, 8, 0, ColorSpace::sRGB, kPremultipliedLast32Big);
    EXPECT_FALSE(gradient->draw(Rect{Point{0, 0}, Size{4, 2}})) << "no context is current";
    {
        GraphicsContextScope scope(*context);
        EXPECT_TRUE(gradient->draw(Rect{Point{0, 0}, Size{4, 2}}));
    }
    const ImageRef image = context->makeImage();
    std::vector<int> reds;
    for (int x = 0; x < 4; ++x) reds.push_back(image->pixel(x, 1).red);
    // Column centres lie at 0.125, 0.375, 0.625 and 0.875, so red is 255 times 0.875, 0.625, 0.375
    // and 0.125, rounded: 223.1, 159.4, 95.6 and 31.9.
    EXPECT_THAT(reds, ElementsAre(223, 159, 96, 32)) << "each column the colour at its middle";
    EXPECT_EQ(image->pixel(0, 0).blue + image->pixel(0, 0).red, 255);
    EXPECT_EQ(image->pixel(3, 0).alpha, 255);
}

TEST(ColorSpace, TheExtendedSpacesHaveProfilesOfTheirOwn) {
    for (const ColorSpace space : {ColorSpace::extendedSRGB, ColorSpace::extendedLinearSRGB,
                                   ColorSpace::extendedDisplayP3}) {
        const std::vector<std::uint8_t> profile = iccProfileData(space);
        EXPECT_FALSE(profile.empty());
        // The profile must lead back to the same space, so no two of these spaces may share one.
        EXPECT_EQ(colorSpaceWithICCProfile(profile), space);
        EXPECT_EQ(modelOf(space), ColorSpaceModel::rgb);
    }
    const std::vector<std::uint8_t> p3 = iccProfileData(ColorSpace::extendedDisplayP3);
    EXPECT_EQ(std::string(p3.begin(), p3.end()), "Extended Display P3");
}

TEST(CGColor, HashesAsItComparesAndCopiesWithAnotherAlpha) {
    const std::hash<CGColor> hash;
    // Negative and positive zero compare equal but differ in their bits, so a hash over the raw
    // bits would break the rule that equal colours hash alike.
    EXPECT_EQ(hash(CGColor{ColorSpace::sRGB, {-0.0, 0, 0, 1}}), hash(CGColor{ColorSpace::sRGB, {0, 0, 0, 1}}));
    EXPECT_EQ((CGColor{ColorSpace::sRGB, {-0.0, 0, 0, 1}}), (CGColor{ColorSpace::sRGB, {0, 0, 0, 1}}));
    EXPECT_NE(hash(CGColor{ColorSpace::sRGB, {1, 0, 0, 1}}), hash(CGColor{ColorSpace::displayP3, {1, 0, 0, 1}}));
    EXPECT_EQ(kRed.copyWithAlpha(0.5), (CGColor{ColorSpace::sRGB, {1, 0, 0, 0.5}}));
    // Without components there is no alpha to replace, so the copy yields no colour.
    EXPECT_EQ((CGColor{ColorSpace::sRGB, {}}).copyWithAlpha(0.5), std::nullopt);
}

}  // namespace
}  // namespace vell
