/*
 * Decides whether an image is transparent throughout, trying the cheap answers first: an empty
 * image, a threshold no alpha can exceed, a 32-bit format without alpha. A 32-bit image with a
 * suitable layout is then scanned in place, and otherwise an AlphaMask built from the image
 * decides.
 */
#include "Vell/Foundation/ImageTransparency.h"

#include "Vell/Foundation/AlphaMask.h"

namespace vell {

namespace {

bool alphaIsFirstOrLast(AlphaInfo alpha) {
    return alpha == AlphaInfo::premultipliedFirst || alpha == AlphaInfo::premultipliedLast ||
           alpha == AlphaInfo::first || alpha == AlphaInfo::last;
}

// The alpha byte's offset in a 32-bit pixel whose layout can be read directly; none otherwise.
std::optional<std::size_t> directAlphaOffset(const CGImage& image) {
    const AlphaInfo alpha = image.bitmapInfo().alphaInfo();
    const ByteOrder order = image.bitmapInfo().byteOrder();
    if (!alphaIsFirstOrLast(alpha) || (order != ByteOrder::little32 && order != ByteOrder::big32)) return std::nullopt;
    const bool last = alpha == AlphaInfo::premultipliedLast || alpha == AlphaInfo::last;
    // Little-endian order reverses the pixel's bytes in memory, so alpha last lies at byte 0 and
    // alpha first at byte 3; big-endian is the other way round.
    return (last == (order == ByteOrder::little32)) ? 0 : 3;
}

// None when the bytes are too few for the layout, so the mask has to answer.
std::optional<bool> directlyTransparent(const CGImage& image, std::size_t offset, int threshold) {
    const auto width = static_cast<std::size_t>(image.width());
    const auto height = static_cast<std::size_t>(image.height());
    const auto data = image.data();
    // The last row has to reach just its last alpha byte: 2 × 2 pixels with 12 bytes per row and
    // offset 3 need 12 + 4 + 3 + 1 = 20. The subtractions rely on isTransparent having turned away
    // sizes of 0.
    if (image.bytesPerRow() < width * 4 ||
        data.size() < (height - 1) * image.bytesPerRow() + (width - 1) * 4 + offset + 1) {
        return std::nullopt;
    }
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t column = 0; column < width; ++column) {
            if (data[row * image.bytesPerRow() + column * 4 + offset] > threshold) return false;
        }
    }
    return true;
}

}  // namespace

bool isTransparent(const ImageRef& image, double maxAlpha) {
    if (!image || image->width() <= 0 || image->height() <= 0) return true;
    if (maxAlpha >= 1) return false;
    if (image->bitsPerPixel() == 32) {
        const AlphaInfo alpha = image->bitmapInfo().alphaInfo();
        if (alpha == AlphaInfo::none || alpha == AlphaInfo::noneSkipFirst || alpha == AlphaInfo::noneSkipLast)
            return false;
        if (const auto offset = directAlphaOffset(*image)) {
            if (const auto answer = directlyTransparent(*image, *offset, alphaThresholdValue(maxAlpha))) return *answer;
        }
    }
    const auto mask = AlphaMask::make(image, maxAlpha);
    // Without a mask the image counts as not transparent.
    return mask && !mask->hasOpaqueValue();
}

}  // namespace vell
