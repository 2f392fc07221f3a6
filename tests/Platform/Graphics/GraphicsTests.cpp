/*
 * Pins down the drawing layer's results to the pixel: how components are packed into bytes, how
 * images are drawn, scaled, blended and cropped, how PNG data keeps pixels and point size, and how
 * paths are filled, clipped and shadowed. Most tests build a tiny image or context, draw into it,
 * and compare its bytes or the pixels read back through makeImage. Rectangles for drawing count y
 * up from the bottom, while memory rows, pixel(x, y) and crop rectangles count down from the top,
 * so expected positions have to be converted between the two.
 */
#include "Platform/Graphics/BitmapContext.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/NSImage.h"
#include "Platform/Graphics/Png.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vell {
namespace {

using test::makeImage;
using test::Rgba;
using test::solidImage;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Takes the whole buffer, row padding included, so the tests that compare drawn bytes pass a
// stride without padding, such as 8 for two pixels of 4 bytes.
std::vector<std::uint8_t> bytesOf(const BitmapContext& context) {
    return {context.data().begin(), context.data().end()};
}

TEST(PixelLayout, PlacesEachComponentWhereTheFormatSays) {
    struct Case {
        const char* name;
        BitmapInfo info;
        std::vector<std::uint8_t> memory;  // of the premultiplied pixel (red 40, green 80, blue 120, alpha 200)
    };
    // The colours are already multiplied by alpha. The straight format has to undo that: 40 * 255
    // / 200 = 51, and likewise 80 becomes 102 and 120 becomes 153.
    const Pixel pixel{40, 80, 120, 200};
    // Little-endian order reverses the bytes of the 32-bit pixel, so alpha, red, green, blue lies
    // in memory as blue, green, red, alpha.
    for (const Case& format : {
             Case{"premultiplied first, little-endian (8194)", kPremultipliedFirst32Little, {120, 80, 40, 200}},
             Case{"premultiplied last, big-endian", kPremultipliedLast32Big, {40, 80, 120, 200}},
             Case{"premultiplied last, default order",
                  BitmapInfo(AlphaInfo::premultipliedLast, ByteOrder::standard),
                  {40, 80, 120, 200}},
             Case{"premultiplied first, big-endian",
                  BitmapInfo(AlphaInfo::premultipliedFirst, ByteOrder::big32),
                  {200, 40, 80, 120}},
             Case{"premultiplied last, little-endian",
                  BitmapInfo(AlphaInfo::premultipliedLast, ByteOrder::little32),
                  {200, 120, 80, 40}},
             Case{"straight last: colours divided by alpha",
                  BitmapInfo(AlphaInfo::last, ByteOrder::big32),
                  {51, 102, 153, 200}},
         }) {
        const auto layout = PixelLayout::of(8, 32, format.info, ColorSpace::sRGB);
        ASSERT_TRUE(layout) << format.name;
        std::vector<std::uint8_t> memory(4);
        layout->write(memory.data(), pixel);
        EXPECT_EQ(memory, format.memory) << format.name;
        const Pixel read = layout->read(memory.data());
        // Colours may pass through a division and a multiplication by alpha, so they get half a
        // step of tolerance; alpha is stored as it is and must match exactly.
        EXPECT_NEAR(read.red, pixel.red, 0.5) << format.name;
        EXPECT_NEAR(read.blue, pixel.blue, 0.5) << format.name;
        EXPECT_EQ(read.alpha, pixel.alpha) << format.name;
    }
}

TEST(PixelLayout, KeepsGreyAndAlphaOnlyFormatsToOneByteAndRefusesTheRest) {
    const auto grey = PixelLayout::of(8, 8, BitmapInfo(AlphaInfo::none, ByteOrder::standard), ColorSpace::deviceGray);
    ASSERT_TRUE(grey);
    std::uint8_t value = 0;
    grey->write(&value, {255, 0, 0, 255});
    // 76 fits a red weight of 0.299: 0.299 * 255 = 76.2.
    EXPECT_EQ(value, 76) << "red turns grey by its luminance";
    EXPECT_FALSE(grey->alphaOffset());

    const auto alpha = PixelLayout::of(8, 8, BitmapInfo(AlphaInfo::only, ByteOrder::standard), ColorSpace::deviceGray);
    ASSERT_TRUE(alpha);
    // Only alpha is kept: the colours 10, 20 and 30 leave no trace in the single byte.
    alpha->write(&value, {10, 20, 30, 99});
    EXPECT_EQ(value, 99);
    EXPECT_EQ(alpha->alphaOffset(), 0);

    // The skipped byte still takes up room in the 32-bit pixel, so the layout is accepted but
    // reports no alpha.
    const auto skipped =
        PixelLayout::of(8, 32, BitmapInfo(AlphaInfo::noneSkipFirst, ByteOrder::little32), ColorSpace::sRGB);
    ASSERT_TRUE(skipped);
    EXPECT_FALSE(skipped->alphaOffset());

    EXPECT_FALSE(PixelLayout::of(16, 64, kPremultipliedLast32Big, ColorSpace::sRGB));
    EXPECT_FALSE(PixelLayout::of(8, 24, BitmapInfo(AlphaInfo::none, ByteOrder::standard), ColorSpace::sRGB));
    EXPECT_FALSE(PixelLayout::of(8, 16, kPremultipliedLast32Big, ColorSpace::deviceGray)) << "grey with alpha";
    EXPECT_FALSE(PixelLayout::of(8, 32, kPremultipliedLast32Big, std::nullopt)) << "colour needs a colour space";
}

TEST(BitmapContext, RefusesSizesAndStridesThatCannotHoldThePixels) {
    // A stride of 0 asks the context to choose one. The stride of 15 is one byte short, as 4
    // pixels of 4 bytes need 16.
    EXPECT_FALSE(BitmapContext::create(0, 4, 8, 0, ColorSpace::sRGB, kPremultipliedFirst32Little));
    EXPECT_FALSE(BitmapContext::create(4, -1, 8, 0, ColorSpace::sRGB, kPremultipliedFirst32Little));
    EXPECT_FALSE(BitmapContext::create(4, 4, 8, 15, ColorSpace::sRGB, kPremultipliedFirst32Little));
    // Five one-byte pixels fit in a row of 16 bytes, and 3 rows make 48.
    const auto chosen =
        BitmapContext::create(5, 3, 8, 0, ColorSpace::deviceGray, BitmapInfo(AlphaInfo::only, ByteOrder::standard));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->bytesPerRow(), 16u) << "a chosen stride is rounded up to 16 bytes";
    EXPECT_EQ(chosen->data().size(), 48u);
    EXPECT_THAT(bytesOf(*chosen), ::testing::Each(0)) << "zero-filled";
}

TEST(BitmapContext, DrawsWithTheOriginAtTheBottomLeftAndKeepsTheTopRowFirst) {
    const auto image = makeImage(1, 2, {{255, 0, 0}, {0, 0, 255}});  // red above blue
    auto context = BitmapContext::create(2, 2, 8, 8, ColorSpace::sRGB, kPremultipliedLast32Big);
    // The rectangle covers the left column at the image's own size, so the image's top row, red,
    // comes first in memory and the right column stays zero.
    context->draw(*image, makeRect(0, 0, 1, 2));
    EXPECT_THAT(bytesOf(*context), ElementsAre(255, 0, 0, 255, 0, 0, 0, 0,  //
                                               0, 0, 255, 255, 0, 0, 0, 0));
    auto corner = BitmapContext::create(2, 2, 8, 8, ColorSpace::sRGB, kPremultipliedLast32Big);
    // y = 0 is the bottom row, the second in memory, so the pixel starts at byte 1 * 8 + 1 * 4 =
    // 12.
    corner->draw(*solidImage(1, 1, {9, 9, 9}), makeRect(1, 0, 1, 1));
    EXPECT_THAT(bytesOf(*corner), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0,  //
                                              0, 0, 0, 0, 9, 9, 9, 255))
        << "the rectangle at (1, 0) is the bottom-right pixel";
}

TEST(BitmapContext, ScalesWithTheNearestPixelOrTheAreaMeanByQuality) {
    const auto blackWhite = makeImage(2, 1, {{0, 0, 0}, {255, 255, 255}});
    const auto grey = [&](InterpolationQuality quality) {
        auto context =
            BitmapContext::create(1, 1, 8, 1, ColorSpace::deviceGray, BitmapInfo(AlphaInfo::none, ByteOrder::standard));
        context->setInterpolationQuality(quality);
        context->draw(*blackWhite, makeRect(0, 0, 1, 1));
        return context->data()[0];
    };
    // The target's centre, 0.5 of its width, falls at 1.0 in the two-pixel source, right on the
    // edge between black and white; the pixel to the right wins. The mean below is (0 + 255) / 2 =
    // 127.5, rounded up to 128.
    EXPECT_EQ(grey(InterpolationQuality::none), 255) << "the pixel under the centre";
    for (const auto quality :
         {InterpolationQuality::low, InterpolationQuality::defaultQuality, InterpolationQuality::high}) {
        EXPECT_EQ(grey(quality), 128) << "the mean of the covered pixels";
    }

    auto enlarged = BitmapContext::create(4, 4, 8, 0, ColorSpace::sRGB, kPremultipliedFirst32Little);
    enlarged->setInterpolationQuality(InterpolationQuality::low);
    // All 16 target pixels lie within one source pixel, so smoothing must not mix in anything else
    // at the borders.
    enlarged->draw(*solidImage(1, 1, {10, 20, 30}), makeRect(0, 0, 4, 4));
    const auto image = enlarged->makeImage();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image->pixel(x, y).green, 20);
    }
}

TEST(BitmapContext, DrawsOverWhatIsThereUnlessTheBlendModeCopies) {
    const auto opaqueRed = solidImage(1, 1, {255, 0, 0});
    const auto halfBlue = solidImage(1, 1, {0, 0, 255, 128});
    for (const auto mode : {BlendMode::normal, BlendMode::copy}) {
        auto context = BitmapContext::create(1, 1, 8, 4, ColorSpace::sRGB, kPremultipliedLast32Big);
        context->draw(*opaqueRed, makeRect(0, 0, 1, 1));
        context->setBlendMode(mode);
        context->draw(*halfBlue, makeRect(0, 0, 1, 1));
        if (mode == BlendMode::normal) {
            // Half blue is 0, 0, 128, 128 once premultiplied. Drawn over red, it lets 255 - 128 =
            // 127 of the old pixel through, which gives red 127 and alpha 128 + 127 = 255. Copying
            // drops the old pixel, its alpha included.
            EXPECT_THAT(bytesOf(*context), ElementsAre(127, 0, 128, 255));
        } else {
            EXPECT_THAT(bytesOf(*context), ElementsAre(0, 0, 128, 128));
        }
    }
}

TEST(CGImage, CropsToWholePixelsCountedFromTheTop) {
    std::vector<Rgba> pixels;
    // Each pixel's red is its index, row * 3 + column, so the value shows where a cropped pixel
    // came from.
    for (std::uint8_t value = 0; value < 9; ++value) pixels.push_back({value, 0, 0});
    const auto image = makeImage(3, 3, pixels);
    // x runs from 0.5 to 1.5 and y from 1.5 to 2.5, which grows to columns 0 and 1 and rows 1 and
    // 2. The corners of the crop are then 1 * 3 + 0 = 3 and 2 * 3 + 1 = 7.
    const auto crop = image->cropping(makeRect(0.5, 1.5, 1, 1));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width(), 2) << "the rectangle grows to whole pixels";
    EXPECT_EQ(crop->height(), 2);
    EXPECT_EQ(crop->pixel(0, 0).red, 3);
    EXPECT_EQ(crop->pixel(1, 1).red, 7);
    EXPECT_EQ(image->cropping(makeRect(2, 2, 5, 5))->width(), 1) << "cut to the image";
    EXPECT_FALSE(image->cropping(makeRect(3, 0, 1, 1))) << "nothing of the image is left";
    // An empty rectangle yields no image even when its origin lies inside.
    EXPECT_FALSE(image->cropping(makeRect(1, 1, 0, 0)));
}

TEST(CGImage, RefusesBytesTooFewForItsFormat) {
    // Two rows of 8 bytes need 16, so 15 are too few. With a stride of 7 the amount would suffice,
    // but a row could not hold two pixels of 4 bytes.
    const ImageFormat format{2, 2, 8, 32, 8, ColorSpace::sRGB, kPremultipliedFirst32Little};
    EXPECT_FALSE(CGImage::create(format, std::vector<std::uint8_t>(15)));
    EXPECT_TRUE(CGImage::create(format, std::vector<std::uint8_t>(16)));
    ImageFormat stride = format;
    stride.bytesPerRow = 7;
    EXPECT_FALSE(CGImage::create(stride, std::vector<std::uint8_t>(16)));
}

TEST(Png, WritesAndReadsBackThePixels) {
    const test::TemporaryFolder folder("png");
    const auto file = folder.path() / "pixels.png";
    const auto image = makeImage(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255, 128}, {0, 0, 0, 0}});
    writePng(file, *image);
    const auto read = readPng(file);
    ASSERT_EQ(read->width(), 2);
    ASSERT_EQ(read->height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const Pixel expected = image->pixel(x, y);
            const Pixel actual = read->pixel(x, y);
            // PNG stores colours not multiplied by alpha, so a translucent pixel is converted on
            // the way out and back, and rounding may cost one step. Alpha is not converted.
            EXPECT_NEAR(actual.red, expected.red, 1);
            EXPECT_NEAR(actual.green, expected.green, 1);
            EXPECT_NEAR(actual.blue, expected.blue, 1);
            EXPECT_EQ(actual.alpha, expected.alpha);
        }
    }
    EXPECT_THROW(readPng(folder.path() / "missing.png"), std::runtime_error);
}

TEST(Png, RecordsThePointSizeAsItsResolution) {
    const auto image = makeImage(6, 4, std::vector<Rgba>(24, Rgba{10, 20, 30, 255}));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> png;
        Size pointSize;
    };
    // PNG keeps resolution as whole pixels per metre. At 72 points to the inch, 2 pixels per point
    // is 5669.29 per metre, kept as 5669, and 6 pixels would then come back as about 3.00015
    // points. The near-exact comparison below requires that rounding to be undone. A horizontal
    // resolution of 0 gives a width of 0 and leaves the height alone.
    const std::vector<Case> cases = {
        {"none recorded: one point per pixel", encodePng(*image), {6, 4}},
        {"two pixels per point", encodePng(*image, Size{3, 2}), {3, 2}},
        {"three pixels per point", encodePng(*image, Size{2, 4.0 / 3}), {2, 4.0 / 3}},
        {"one and a half", encodePng(*image, Size{4, 4 / 1.5}), {4, 4 / 1.5}},
        {"0 pixels per metre", test::withHorizontalResolution(encodePng(*image, Size{3, 2}), 0), {0, 2}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const DecodedPng decoded = decodePng(testCase.png);
        EXPECT_DOUBLE_EQ(decoded.pointSize.width, testCase.pointSize.width);
        EXPECT_DOUBLE_EQ(decoded.pointSize.height, testCase.pointSize.height);
        EXPECT_EQ(decoded.image->width(), 6);
        EXPECT_EQ(decoded.image->pixel(5, 3).red, image->pixel(5, 3).red);
    }
    // Zero, negative and NaN sizes give no usable resolution, and 6 pixels over 1e-12 points would
    // be 6e12 pixels per point, far more than the PNG field's 32 bits can hold.
    for (const Size unusable : {Size{0, 2}, Size{3, -1}, Size{std::nan(""), 2}, Size{1e-12, 2}}) {
        EXPECT_THROW(encodePng(*image, unusable), std::runtime_error) << unusable.width << "x" << unusable.height;
    }
}

TEST(Png, RefusesBytesOutsideTheLimitsBeforeDecodingThem) {
    const auto png = encodePng(*solidImage(8, 2, {1, 2, 3, 255}));
    struct Case {
        const char* name;
        PngLimits limits;
        bool decodes;
    };
    // The image takes 8 * 2 * 4 = 64 bytes, so the first limits are met exactly. The second case
    // leaves plenty of bytes, so only the side can refuse it; the third is one byte short.
    const std::vector<Case> cases = {
        {"within both", {8, 64}, true},
        {"wider than the side", {7, 1024}, false},
        {"more pixel bytes", {8, 63}, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.decodes) {
            EXPECT_EQ(decodePng(png, testCase.limits).image->width(), 8);
        } else {
            EXPECT_THROW(decodePng(png, testCase.limits), std::runtime_error);
        }
    }
    // Half the data still begins as a valid PNG, so it is the early end that must be noticed; the
    // two bytes after it are no PNG at all.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    EXPECT_THROW(decodePng(truncated), std::runtime_error);
    EXPECT_THROW(decodePng(std::vector<std::uint8_t>{'n', 'o'}), std::runtime_error);
}

TEST(NSImage, DrawsIntoTheCurrentContextOnly) {
    const NSImage image(solidImage(1, 1, {0, 200, 0}), Size{1, 1});
    EXPECT_FALSE(image.draw(makeRect(0, 0, 2, 2))) << "no context is current";
    auto context = BitmapContext::create(2, 2, 8, 0, ColorSpace::sRGB, kPremultipliedLast32Big);
    {
        // The context is current only while this scope lives, so the block has to end before the
        // pointer is checked for null.
        GraphicsContextScope scope(*context);
        EXPECT_TRUE(image.draw(makeRect(0, 0, 2, 2)));
    }
    EXPECT_EQ(currentGraphicsContext(), nullptr);
    // The image has a single pixel; finding its green at (1, 1) shows that it was stretched over
    // the whole rectangle.
    EXPECT_EQ(context->makeImage()->pixel(1, 1).green, 200);
}

// The memory starts out zeroed, so an alpha of 0 in a canvas means that nothing was drawn there.
std::unique_ptr<BitmapContext> canvas(int width, int height) {
    return BitmapContext::create(width, height, 8, 0, ColorSpace::sRGB, kPremultipliedLast32Big);
}

// Counts y from the top, unlike the rectangles passed to fill and clip.
double alphaAt(const BitmapContext& context, int x, int y) { return context.makeImage()->pixel(x, y).alpha; }

TEST(NSBezierPath, HoldsTheInsideOfItsOutline) {
    const auto oval = NSBezierPath::oval(makeRect(0, 0, 10, 10));
    EXPECT_TRUE(oval.contains({5, 5}));
    // The point is 4.5 * 1.414 = 6.4 from the centre, and the radius is 5.
    EXPECT_FALSE(oval.contains({0.5, 0.5})) << "the corner lies outside the circle";
    EXPECT_EQ(oval.bounds(), makeRect(0, 0, 10, 10));
    const auto rounded = NSBezierPath::roundedRect(makeRect(2, 2, 20, 10), 4, 4);
    EXPECT_TRUE(rounded.contains({12, 7}));
    EXPECT_TRUE(rounded.contains({2.5, 7})) << "the straight side";
    // The corner's arc has its centre at (6, 6) and a radius of 4, and this point is 3.7 * 1.414 =
    // 5.2 away. The side tested above is straight between y = 6 and y = 8.
    EXPECT_FALSE(rounded.contains({2.3, 2.3})) << "the rounded corner";
    EXPECT_FALSE(NSBezierPath::rect(makeRect(0, 0, 4, 4)).contains({5, 1}));
}

TEST(PathFill, FillsCoveredPixelsWithTheFillColourInsideTheClip) {
    auto context = canvas(8, 8);
    context->setFillColor({ColorSpace::sRGB, {1, 0, 0, 1}});
    context->fill(NSBezierPath::rect(makeRect(0, 0, 4, 8)));
    EXPECT_EQ(context->makeImage()->pixel(0, 0).red, 255);
    EXPECT_EQ(alphaAt(*context, 5, 0), 0);

    context->saveGState();
    context->clip(makeRect(0, 0, 8, 4));  // the bottom half: rows 4 to 7 from the top
    context->setFillColor({ColorSpace::sRGB, {0, 0, 1, 1}});
    // The rectangle spans the full height, and only the clip keeps it out of the upper half: row 2
    // from the top is y 5 to 6, outside, and row 6 is y 1 to 2, inside.
    context->fill(NSBezierPath::rect(makeRect(4, 0, 4, 8)));
    context->restoreGState();
    EXPECT_EQ(alphaAt(*context, 6, 2), 0) << "outside the clip";
    EXPECT_EQ(context->makeImage()->pixel(6, 6).blue, 255);

    // This area was clipped away a moment ago and no colour is set again, so red here needs both
    // the old clip and the colour chosen before saveGState.
    context->fill(NSBezierPath::rect(makeRect(4, 4, 4, 4)));
    EXPECT_EQ(context->makeImage()->pixel(6, 2).red, 255) << "the clip and fill colour were restored";
}

TEST(PathFill, AShadowSpreadsBeyondTheShapeAndFadesWithDistance) {
    auto context = canvas(40, 40);
    context->setShadow(6, {ColorSpace::sRGB, {0, 0, 0, 1}});
    // The square covers y 10 to 30 and is centred, so it takes up rows 10 to 29 from the top as
    // well. The centres of rows 31, 35 and 39 lie 1.5, 5.5 and 9.5 pixels beyond its edge: the
    // first two must catch the shadow, ever more weakly, and the last must not.
    context->fill(NSBezierPath::rect(makeRect(10, 10, 20, 20)));
    const double inside = alphaAt(*context, 20, 20);
    const double near = alphaAt(*context, 20, 31);
    const double farther = alphaAt(*context, 20, 35);
    EXPECT_EQ(inside, 255);
    EXPECT_GT(near, farther);
    EXPECT_GT(farther, 0);
    EXPECT_EQ(alphaAt(*context, 20, 39), 0) << "beyond the blur's reach";
}

}  // namespace
}  // namespace vell
