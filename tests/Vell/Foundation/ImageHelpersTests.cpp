/*
 * Exercises the image helpers on tiny bitmaps whose results can be worked out by hand: average
 * colour, pixel sampling, brightness, palette, transparency, alpha masks and trimming, redrawing,
 * resizing and shadows. Test images are built from RGBA values and, where the memory layout
 * matters, redrawn into another bitmap format first. Much of the checking sits at alpha
 * thresholds, where the helpers differ: the average colour counts a pixel at the threshold, while
 * the mask and the transparency check count only values above it. The drawing helpers need a
 * current graphics context, which the tests set up with a scope object.
 */
#include "Platform/Graphics/BitmapContext.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Vell/Foundation/AlphaMask.h"
#include "Vell/Foundation/ColorBrightness.h"
#include "Vell/Foundation/ImageRedraw.h"
#include "Vell/Foundation/ImageResizing.h"
#include "Vell/Foundation/ImageSampling.h"
#include "Vell/Foundation/ImageTransparency.h"
#include "Vell/Foundation/PathShadow.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vell {
namespace {

using test::makeImage;
using test::Rgba;
using test::solidImage;

// Zero alpha with zero colour bytes, so premultiplied and plain layouts hold the same values for
// it.
constexpr Rgba kClear{0, 0, 0, 0};

// An image in another 32-bit layout, made by redrawing a test image into it.
ImageRef inLayout(const ImageRef& image, BitmapInfo info) {
    auto context = BitmapContext::create(image->width(), image->height(), 8, 0, ColorSpace::sRGB, info);
    // Copy mode replaces the destination with the source, alpha included, so a faint alpha arrives
    // as it was and is not composited over what the context holds.
    context->setBlendMode(BlendMode::copy);
    context->draw(*image, makeRect(0, 0, image->width(), image->height()));
    return context->makeImage();
}

// Keeps only the alpha channel of an image. Such a bitmap has no colour space, which lets the
// tests reach the fallbacks for images without one.
ImageRef alphaOnly(const ImageRef& image) {
    auto context = BitmapContext::create(image->width(), image->height(), 8, 0, std::nullopt,
                                         BitmapInfo(AlphaInfo::only, ByteOrder::standard));
    context->draw(*image, makeRect(0, 0, image->width(), image->height()));
    return context->makeImage();
}

TEST(AverageColor, CountsOnlyPixelsAtOrAboveTheAlphaThreshold) {
    const auto image = makeImage(2, 1, {{255, 0, 0, 127}, {0, 0, 255, 128}});
    // The threshold 0.5 lies at 127.5 of 255, so alpha 127 is dropped and 128 counts. Blue 255 at
    // alpha 128 is stored premultiplied as 128, and the third argument, true, reports the alpha as
    // 1 whatever the average was.
    const auto opaque = averageColor(*image, std::nullopt, true, 0.5);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->space, ColorSpace::sRGB) << "the image's own RGB space";
    EXPECT_THAT(opaque->components, ::testing::ElementsAre(0.0, 0.0, 128 / 255.0, 1.0))
        << "the alpha-127 pixel is left out; colours stay premultiplied";
    const auto translucent = averageColor(*image, ColorSpace::displayP3, false, 0.5);
    EXPECT_EQ(translucent->space, ColorSpace::displayP3);
    EXPECT_DOUBLE_EQ(translucent->components[3], 128 / 255.0);
    // Red is stored premultiplied as 127 and shared between two counted pixels, which gives 127 /
    // 255 / 2.
    EXPECT_EQ(averageColor(*image, std::nullopt, true, 0)->components[0], 127 / 255.0 / 2) << "threshold 0: both count";
    // With no pixel at the threshold there is nothing to divide by, and the result is empty rather
    // than black.
    EXPECT_FALSE(averageColor(*solidImage(4, 4, kClear), std::nullopt, true, 0.5));
}

TEST(AverageColor, OfAnOpaqueGreyIsThatGrey) {
    const auto color = averageColor(*solidImage(30, 30, {128, 128, 128}), ColorSpace::deviceGray, true, 0.5);
    ASSERT_TRUE(color);
    EXPECT_EQ(color->space, ColorSpace::sRGB) << "a grey space is passed over for the image's";
    EXPECT_THAT(color->components, ::testing::ElementsAre(128 / 255.0, 128 / 255.0, 128 / 255.0, 1.0));
    EXPECT_EQ(averageColor(*alphaOnly(solidImage(2, 2, {0, 0, 0, 255})), std::nullopt, false, 0)->space,
              ColorSpace::displayP3)
        << "without an RGB space of its own: Display P3";
}

TEST(SamplePixels, ReadsAlphaRedGreenBlueFromHighToLowBits) {
    // The source is 100 pixels wide and the samples 48, so the image is scaled down to the size
    // asked for; the result holds one 32-bit value for each of the 960 samples.
    const auto pixels = samplePixels(*solidImage(100, 20, {0x11, 0x22, 0x33}), 48, 20, ColorSpace::sRGB);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->size(), 48u * 20u);
    EXPECT_EQ(pixels->front(), 0xFF112233u);
    // A width of 0 gives no result rather than an empty list.
    EXPECT_FALSE(samplePixels(*solidImage(1, 1, kClear), 0, 3, ColorSpace::sRGB));
}

TEST(Brightness, WeighsTheDeviceRGBComponents) {
    EXPECT_DOUBLE_EQ(*brightness({ColorSpace::sRGB, {1, 1, 1, 1}}), 1.0);
    EXPECT_DOUBLE_EQ(*brightness({ColorSpace::sRGB, {0, 0, 0, 1}}), 0.0);
    // The result is the green weight alone, so this colour counts as full green without red or
    // blue once it is in device RGB.
    EXPECT_DOUBLE_EQ(*brightness({ColorSpace::displayP3, {0, 1, 0, 1}}), 0.587);
    // A grey puts the same value in all three components, and since the weights add up to 1 the
    // brightness is the grey value itself.
    EXPECT_DOUBLE_EQ(*brightness({ColorSpace::deviceGray, {0.5, 1}}), 0.5);
    EXPECT_FALSE(brightness({ColorSpace::deviceRGB, {}}));
}

TEST(WallpaperPaletteOfImage, SamplesOpaquePixelsIntoWeightedSwatches) {
    std::vector<Rgba> pixels(100, Rgba{255, 0, 0});
    std::fill(pixels.begin() + 75, pixels.end(), Rgba{0, 0, 255});
    // This second fill overwrites the end of the first and must come after it: pixels 0 to 74 stay
    // red, 75 to 89 are blue and 90 to 99 clear.
    std::fill(pixels.begin() + 90, pixels.end(), kClear);
    const WallpaperPalette palette = wallpaperPalette(*makeImage(10, 10, pixels), 5, 0.5);
    ASSERT_EQ(palette.swatches.size(), 2u);
    // Weights are shares of the 90 pixels that pass the alpha threshold, not of all 100, and the
    // heavier swatch comes first.
    EXPECT_EQ(palette.swatches[0], (WallpaperPalette::Swatch{1, 0, 0, 75 / 90.0}));
    EXPECT_EQ(palette.swatches[1], (WallpaperPalette::Swatch{0, 0, 1, 15 / 90.0}));
    // The second argument caps the number of swatches, even where the image has more colours.
    EXPECT_EQ(wallpaperPalette(*makeImage(10, 10, pixels), 1, 0.5).swatches.size(), 1u);
}

TEST(Transparency, ReadsTheImagesOwnAlphaBytesInEveryLayout) {
    const auto clear = solidImage(3, 2, kClear);
    auto faint = std::vector<Rgba>(6, kClear);
    // The last pixel, column 2 of row 1, is the only one with alpha, so the scan has to reach the
    // end of the last row. Its colour is black, so a check that reads a colour byte instead of
    // alpha finds only zeros and fails here.
    faint[5] = {0, 0, 0, 2};
    const auto almostClear = makeImage(3, 2, faint);
    for (const BitmapInfo info :
         {kPremultipliedFirst32Little, kPremultipliedLast32Big,
          BitmapInfo(AlphaInfo::premultipliedFirst, ByteOrder::big32), BitmapInfo(AlphaInfo::last, ByteOrder::little32),
          BitmapInfo(AlphaInfo::premultipliedLast, ByteOrder::standard)}) {
        EXPECT_TRUE(isTransparent(inLayout(clear, info), 0)) << info.raw;
        EXPECT_FALSE(isTransparent(inLayout(almostClear, info), 0)) << info.raw;
        EXPECT_TRUE(isTransparent(inLayout(almostClear, info), 0.01)) << info.raw << ": 2 is not above 2.55 cut to 2";
    }
    EXPECT_TRUE(isTransparent(alphaOnly(clear), 0)) << "through the alpha mask";
    EXPECT_FALSE(isTransparent(alphaOnly(almostClear), 0));
}

TEST(Transparency, EdgeAnswersWithoutLookingAtPixels) {
    EXPECT_FALSE(
        isTransparent(inLayout(solidImage(2, 2, kClear), BitmapInfo(AlphaInfo::noneSkipFirst, ByteOrder::little32)), 0))
        << "a 32-bit image without alpha is never transparent";
    EXPECT_FALSE(isTransparent(solidImage(2, 2, kClear), 1.0)) << "nothing is transparent at 1";
    EXPECT_TRUE(isTransparent(nullptr, 0)) << "no image: nothing shows";
}

TEST(AlphaMask, MarksValuesAboveTheThresholdOpaque) {
    EXPECT_FALSE(AlphaMask::make(solidImage(2, 2, kClear), 1.0));
    // The threshold becomes the byte 127, cut down from 127.5, and a pixel must lie above it: 127
    // is clear and 128 opaque.
    const auto mask = AlphaMask::make(makeImage(2, 1, {{0, 0, 0, 127}, {0, 0, 0, 128}}), 0.5);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->threshold(), 127);
    EXPECT_FALSE(mask->isOpaque(0, 0));
    EXPECT_TRUE(mask->isOpaque(1, 0));
}

class TrimmingTest : public ::testing::Test {
protected:
    // 6 × 6: an opaque 2 × 3 block with 3 clear rows above, 1 below, 1 column left and 3 right.
    ImageRef image = [] {
        // Rows 3 and 4 and columns 1 to 3 are filled, so the four margins are not all alike: 3
        // clear rows above, 1 below, 1 clear column left and 2 right.
        std::vector<Rgba> pixels(36, kClear);
        for (int y = 3; y < 5; ++y) {
            for (int x = 1; x < 4; ++x) pixels[static_cast<std::size_t>(y) * 6 + x] = {200, 10, 10};
        }
        return makeImage(6, 6, pixels);
    }();
    // Built from the image above, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    std::optional<AlphaMask> mask = AlphaMask::make(image, 0);
};

TEST_F(TrimmingTest, RemovesExactlyTheClearMarginsAtTheEdgesAsked) {
    const auto top = mask->trimmedImage({RectEdge::minY});
    ASSERT_TRUE(top);
    EXPECT_EQ(top->width(), 6);
    EXPECT_EQ(top->height(), 3) << "the three clear rows at the top are gone";
    // Three rows are gone from the top and no columns, so this is pixel (1, 3) of the source, the
    // first of the block.
    EXPECT_EQ(top->pixel(1, 0).alpha, 255);

    const auto all = mask->trimmedImage({RectEdge::minX, RectEdge::minY, RectEdge::maxX, RectEdge::maxY});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->width(), 3);
    EXPECT_EQ(all->height(), 2);
    // With all the margins cut, the block's corner at (1, 3) has moved to the origin.
    EXPECT_EQ(all->pixel(0, 0).red, 200);
}

TEST_F(TrimmingTest, GivesTheImageItselfOrNothing) {
    // These comparisons are of image references, not of pixels: where nothing is cut off, the same
    // image has to come back and not a copy.
    EXPECT_EQ(mask->trimmedImage({}), image) << "no edge asked for";
    const auto opaque = solidImage(2, 2, {1, 2, 3});
    EXPECT_EQ(AlphaMask::make(opaque, 0)->trimmedImage({RectEdge::minX, RectEdge::maxY}), opaque) << "no margins";
    EXPECT_EQ(AlphaMask::make(solidImage(4, 4, kClear), 0)->trimmedImage({RectEdge::maxX}), nullptr) << "wholly clear";
}

TEST(RedrawnInBitmap, CopiesThePixelsIntoAFreshBitmap) {
    const auto image = makeImage(2, 1, {{10, 20, 30}, {40, 50, 60, 128}});
    const auto redrawn = redrawnInBitmap(image);
    ASSERT_TRUE(redrawn);
    // The references must differ although the pixels agree, since the point of the call is a new
    // bitmap.
    EXPECT_NE(redrawn, image);
    EXPECT_EQ(redrawn->bitmapInfo(), image->bitmapInfo());
    for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(redrawn->pixel(x, 0).green, image->pixel(x, 0).green);
        EXPECT_EQ(redrawn->pixel(x, 0).alpha, image->pixel(x, 0).alpha);
    }

    const auto mask = alphaOnly(image);
    const auto fromMask = redrawnInBitmap(mask);
    EXPECT_EQ(fromMask->colorSpace(), ColorSpace::deviceRGB) << "no colour space of its own: device RGB";
    EXPECT_EQ(fromMask->bitmapInfo(), BitmapInfo(AlphaInfo::premultipliedLast, ByteOrder::standard));
    EXPECT_EQ(fromMask->pixel(1, 0).alpha, 128);
}

class ResizingTest : public test::VirtualTimeFixture {
protected:
    // The size in points is given apart from the 2 × 2 pixels, so the tests can choose any size,
    // even an empty one. The template flag is set so that a test can see whether resizing keeps
    // it.
    static std::shared_ptr<const NSImage> imageOfSize(Size size) {
        auto image = std::make_shared<NSImage>(solidImage(2, 2, {0, 0, 250}), size);
        image->setTemplate(true);
        return image;
    }
};

// Width and height are divided by the larger of the two ratios to the box. For 50 × 10 in 25 × 17
// the ratios are 2 and about 0.59, so both sides are halved to 25 × 5. For 5 × 5 they are 0.2 and
// about 0.29, and dividing by the latter gives 17 × 17.
TEST_F(ResizingTest, TheLargerRatioDecides) {
    const Size box{25, 17};
    EXPECT_EQ(resized(imageOfSize({50, 10}), box)->size(), (Size{25, 5}));
    EXPECT_EQ(resized(imageOfSize({10, 34}), box)->size(), (Size{5, 17}));
    EXPECT_EQ(resized(imageOfSize({5, 5}), box)->size(), (Size{17, 17})) << "small images grow to fit";
}

TEST_F(ResizingTest, AnImageWithoutASizeComesBackUnchanged) {
    // A zero or not-a-number side leaves no usable ratio. NaN compares false with everything, so a
    // check such as `side <= 0` alone would let it through.
    for (const auto& image : {imageOfSize({0, 0}), imageOfSize({std::nan(""), 4})}) {
        EXPECT_EQ(resized(image, {25, 17}), image);
    }
    const auto image = imageOfSize({10, 10});
    EXPECT_EQ(resized(image, {0, 0}), image) << "nor can anything fit a box without a size";
}

TEST_F(ResizingTest, TheResizedImageDrawsTheSourceAndStaysATemplate) {
    const auto scaled = resized(imageOfSize({50, 10}), {25, 17});
    EXPECT_TRUE(scaled->isTemplate());
    EXPECT_FALSE(scaled->isFlipped());
    auto context = BitmapContext::create(25, 5, 8, 0, ColorSpace::sRGB, kPremultipliedLast32Big);
    GraphicsContextScope scope(*context);
    EXPECT_TRUE(scaled->draw(makeRect(0, 0, 25, 5)));
    // The bottom-right pixel shows that the drawing fills the whole 25 × 5 rectangle.
    EXPECT_EQ(context->makeImage()->pixel(24, 4).blue, 250);
}

TEST(DrawShadow, DrawsTheBlackShapeOverItsShadowWithinTheGrownBounds) {
    const auto path = NSBezierPath::roundedRect(makeRect(20, 20, 20, 10), 3, 3);
    drawShadow(path, {ColorSpace::sRGB, {0, 0, 1, 0.5}}, 4);  // no current context: nothing happens
    auto context = BitmapContext::create(60, 50, 8, 0, ColorSpace::sRGB, kPremultipliedLast32Big);
    GraphicsContextScope scope(*context);
    drawShadow(path, {ColorSpace::sRGB, {0, 0, 1, 0.5}}, 4);
    const auto image = context->makeImage();
    // The context is 50 high with its origin at the bottom, while pixel rows count from the top:
    // the shape spans y 20 to 30, which is rows 20 to 29.
    const Pixel centre = image->pixel(30, 25);
    EXPECT_EQ(centre.alpha, 255);
    EXPECT_EQ(centre.blue, 0) << "the shape itself is black";
    const Pixel halo = image->pixel(30, 17);  // two points above the shape, rows counted from the top
    EXPECT_GT(halo.alpha, 0);
    EXPECT_LT(halo.alpha, 128) << "the shadow is at most the colour's half alpha";
    // Full blue premultiplied by its alpha equals that alpha, whatever the blur makes of it.
    EXPECT_EQ(halo.blue, halo.alpha) << "a blue shadow";
    // Growing the bounds by 4 moves the top edge to y 34, so row 16 is the first that may be
    // painted and row 14 lies outside.
    EXPECT_EQ(image->pixel(30, 14).alpha, 0) << "clipped to the bounds grown by the radius";

    // A plain fill in the bottom-left corner, rows 45 to 49. Column 7 is just over two points to
    // its right, where a shadow still set on the context would leave some alpha.
    context->fill(NSBezierPath::rect(makeRect(0, 0, 5, 5)));
    EXPECT_EQ(context->makeImage()->pixel(2, 47).alpha, 255);
    EXPECT_EQ(context->makeImage()->pixel(7, 47).alpha, 0) << "no shadow is left set after drawing";
}

}  // namespace
}  // namespace vell
