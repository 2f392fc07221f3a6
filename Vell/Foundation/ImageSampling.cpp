/*
 * Reduces an image to a small grid of pixels and computes colours from it. samplePixels does the
 * drawing for both averageColor and wallpaperPalette, which unpack each pixel with channelsOf and
 * drop those below the alpha threshold. The context's byte layout, the packing in samplePixels and
 * the shifts in channelsOf describe the same pixel format and have to change together.
 */
#include "Vell/Foundation/ImageSampling.h"

#include "Platform/Graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

constexpr int kAverageColorSide = 10;
constexpr int kPaletteSide = 48;
constexpr double kPaletteMinimumDistance = 0.25;

struct Channels {
    std::uint32_t alpha, red, green, blue;
};

// 0x80402010 gives alpha 128, red 64, green 32 and blue 16.
Channels channelsOf(std::uint32_t pixel) {
    return {pixel >> 24, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
}

// Rounding up keeps out a pixel just under the threshold: 0.5 gives 127.5, so 128, and a pixel of
// alpha 127 is dropped. The early return also keeps negative values from the unsigned cast.
std::uint32_t alphaThresholdByte(double threshold) {
    if (threshold <= 0) return 0;
    return static_cast<std::uint32_t>(std::ceil(std::min(threshold, 1.0) * 255));
}

// The colour space samples are taken in: the first RGB one of those offered, else Display P3.
ColorSpace samplingSpace(std::optional<ColorSpace> preferred, std::optional<ColorSpace> image) {
    if (hasRGBModel(preferred)) return *preferred;
    if (hasRGBModel(image)) return *image;
    return ColorSpace::displayP3;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> samplePixels(const CGImage& image, int width, int height, ColorSpace space) {
    if (width <= 0 || height <= 0) return std::nullopt;
    auto context = BitmapContext::create(width, height, 8, static_cast<std::size_t>(width) * 4, space,
                                         kPremultipliedFirst32Little);
    if (!context) return std::nullopt;
    context->draw(image, makeRect(0, 0, width, height));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto bytes = context->data();
    for (std::size_t index = 0; index < pixels.size(); ++index) {
        const std::uint8_t* pixel = bytes.data() + index * 4;
        // Each byte is widened before its shift and the first byte goes lowest, so the number is
        // the same whatever the machine's byte order.
        pixels[index] = std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16 |
                        std::uint32_t{pixel[3]} << 24;
    }
    return pixels;
}

std::optional<CGColor> averageColor(const CGImage& image, std::optional<ColorSpace> space, bool opaque,
                                    double alphaThreshold) {
    const ColorSpace chosen = samplingSpace(space, image.colorSpace());
    // Each side is capped on its own and never enlarged: a 4 × 300 image is sampled at 4 × 10. A
    // side of 0 makes samplePixels return none.
    const int width = std::min(image.width(), kAverageColorSide);
    const int height = std::min(image.height(), kAverageColorSide);
    const auto pixels = samplePixels(image, width, height, chosen);
    if (!pixels) return std::nullopt;
    const std::uint32_t threshold = alphaThresholdByte(alphaThreshold);
    std::uint64_t red = 0, green = 0, blue = 0, alpha = 0, count = 0;
    for (int column = 0; column < width; ++column) {
        for (int row = 0; row < height; ++row) {
            const Channels pixel = channelsOf((*pixels)[static_cast<std::size_t>(row) * width + column]);
            if (pixel.alpha < threshold) continue;
            red += pixel.red;
            green += pixel.green;
            blue += pixel.blue;
            alpha += pixel.alpha;
            ++count;
        }
    }
    // Without this, an image whose pixels all fall below the threshold would divide by zero.
    if (count == 0) return std::nullopt;
    // Averages and maps 0-255 to 0-1 in one division: two pixels with red 255 and 0 give 255 / 510
    // = 0.5.
    const double scale = 255.0 * static_cast<double>(count);
    return CGColor{chosen, {red / scale, green / scale, blue / scale, opaque ? 1.0 : alpha / scale}};
}

WallpaperPalette wallpaperPalette(const CGImage& image, int maxSwatches, double alphaThreshold) {
    if (image.width() <= 0 || image.height() <= 0) return {};
    const int width = std::min(image.width(), kPaletteSide);
    const int height = std::min(image.height(), kPaletteSide);
    const auto pixels = samplePixels(image, width, height, samplingSpace(std::nullopt, image.colorSpace()));
    if (!pixels) return {};
    const std::uint32_t threshold = alphaThresholdByte(alphaThreshold);
    std::vector<WallpaperPalette::Sample> samples;
    for (const std::uint32_t value : *pixels) {
        const Channels pixel = channelsOf(value);
        if (pixel.alpha < threshold) continue;
        samples.push_back({pixel.red / 255.0, pixel.green / 255.0, pixel.blue / 255.0});
    }
    return WallpaperPalette(samples, maxSwatches, kPaletteMinimumDistance);
}

}  // namespace vell
