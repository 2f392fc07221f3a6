/*
 * Translates between the bytes of a stored pixel and the premultiplied 0 to 255 values drawing
 * works with. `of` accepts or refuses a format once and records its byte offsets; `read` and
 * `write` then rely on them without checks, so their pointer must reach `bytesPerPixel` bytes. A
 * written pixel reads back only to within rounding, and grey storage loses its colour.
 */
#include "Platform/Graphics/PixelLayout.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

// Clamped before the cast, which would otherwise wrap: 256 would be stored as 0.
std::uint8_t toByte(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// Luminance weights of a colour turned grey.
double grey(const Pixel& pixel) { return 0.299 * pixel.red + 0.587 * pixel.green + 0.114 * pixel.blue; }

struct ComponentOrder {
    int red, green, blue, alpha;
};

// Memory offsets of the components of a 32-bit pixel. The default order is stored as big-endian; little-endian
// reverses the four bytes of the word.
std::optional<ComponentOrder> colourOrder(AlphaInfo alpha, ByteOrder order) {
    const bool first =
        alpha == AlphaInfo::premultipliedFirst || alpha == AlphaInfo::first || alpha == AlphaInfo::noneSkipFirst;
    const bool skipped = alpha == AlphaInfo::noneSkipFirst || alpha == AlphaInfo::noneSkipLast;
    ComponentOrder word = first ? ComponentOrder{1, 2, 3, 0} : ComponentOrder{0, 1, 2, 3};
    // Little-endian alpha-first turns {1, 2, 3, 0} into {2, 1, 0, 3}, which is blue, green, red,
    // alpha in memory.
    if (order == ByteOrder::little32)
        word = {3 - word.red, 3 - word.green, 3 - word.blue, 3 - word.alpha};
    else if (order != ByteOrder::standard && order != ByteOrder::big32)
        return std::nullopt;
    // Marked only after the reversal, which would turn -1 into 4, an offset outside the pixel.
    if (skipped) word.alpha = -1;
    return word;
}

}  // namespace

std::optional<PixelLayout> PixelLayout::of(int bitsPerComponent, int bitsPerPixel, BitmapInfo info,
                                           std::optional<ColorSpace> space) {
    if (bitsPerComponent != 8) return std::nullopt;
    const AlphaInfo alpha = info.alphaInfo();
    PixelLayout layout;
    if (alpha == AlphaInfo::only) {
        if (bitsPerPixel != 8 || (space && modelOf(*space) != ColorSpaceModel::monochrome)) return std::nullopt;
        layout.kind_ = Kind::alphaOnly;
        layout.bytesPerPixel_ = 1;
        layout.alpha_ = 0;
        return layout;
    }
    // Only the alpha-only format above may come without a colour space.
    if (!space) return std::nullopt;
    if (modelOf(*space) == ColorSpaceModel::monochrome) {
        if (bitsPerPixel != 8 || alpha != AlphaInfo::none) return std::nullopt;
        layout.kind_ = Kind::grey;
        layout.bytesPerPixel_ = 1;
        return layout;
    }
    if (bitsPerPixel != 32 || alpha == AlphaInfo::none) return std::nullopt;
    const auto order = colourOrder(alpha, info.byteOrder());
    if (!order) return std::nullopt;
    layout.red_ = order->red;
    layout.green_ = order->green;
    layout.blue_ = order->blue;
    layout.alpha_ = order->alpha;
    // False for skipped alpha too, which changes nothing there: `read` takes alpha as 255 and
    // `write` divides by 1.
    layout.premultiplied_ = alpha == AlphaInfo::premultipliedFirst || alpha == AlphaInfo::premultipliedLast;
    return layout;
}

std::optional<int> PixelLayout::alphaOffset() const {
    if (alpha_ < 0) return std::nullopt;
    return alpha_;
}

Pixel PixelLayout::read(const std::uint8_t* pixel) const {
    switch (kind_) {
        case Kind::alphaOnly: return {0, 0, 0, static_cast<double>(pixel[0])};
        case Kind::grey: return {double(pixel[0]), double(pixel[0]), double(pixel[0]), 255};
        case Kind::colour: break;
    }
    // Straight storage is premultiplied here: red 200 at alpha 128 reads as 200 * 128 / 255, about
    // 100.4.
    const double alpha = alpha_ < 0 ? 255 : pixel[alpha_];
    const double factor = premultiplied_ ? 1 : alpha / 255;
    return {pixel[red_] * factor, pixel[green_] * factor, pixel[blue_] * factor, alpha};
}

void PixelLayout::write(std::uint8_t* pixel, const Pixel& value) const {
    switch (kind_) {
        case Kind::alphaOnly: pixel[0] = toByte(value.alpha); return;
        case Kind::grey: pixel[0] = toByte(grey(value)); return;
        case Kind::colour: break;
    }
    // Unpremultiplied storage divides the colour back out; a format without alpha keeps the colour as drawn.
    const double divisor = (!premultiplied_ && alpha_ >= 0 && value.alpha > 0) ? value.alpha / 255 : 1;
    // The reverse of `read`: 100.4 at alpha 128 is stored as 200 again. At alpha 0 the divisor
    // stays 1, so nothing divides by zero.
    pixel[red_] = toByte(value.red / divisor);
    pixel[green_] = toByte(value.green / divisor);
    pixel[blue_] = toByte(value.blue / divisor);
    if (alpha_ >= 0) pixel[alpha_] = toByte(value.alpha);
}

}  // namespace vell
