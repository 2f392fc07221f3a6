/*
 * Checks a pixel format against its bytes once, on creation, and then reads pixels and cuts crops
 * without checking it again. An image is a format, a layout, a span and a shared owner that keeps
 * the span's memory alive. A crop gets a narrower span, the same owner and the same row stride.
 */
#include "Platform/Graphics/CGImage.h"

#include <algorithm>
#include <cmath>

namespace vell {

ImageRef CGImage::create(const ImageFormat& format, std::vector<std::uint8_t> bytes) {
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // The span points into the vector's heap copy, which stays put when the shared pointer to it
    // is moved on the next line.
    const std::span<const std::uint8_t> span(*owner);
    return create(format, std::move(owner), span);
}

ImageRef CGImage::create(const ImageFormat& format, std::shared_ptr<const void> owner,
                         std::span<const std::uint8_t> bytes) {
    const auto layout =
        PixelLayout::of(format.bitsPerComponent, format.bitsPerPixel, format.bitmapInfo, format.colorSpace);
    if (!layout || format.width <= 0 || format.height <= 0) return nullptr;
    const auto rowBytes = static_cast<std::size_t>(format.width) * static_cast<std::size_t>(layout->bytesPerPixel());
    if (format.bytesPerRow < rowBytes) return nullptr;
    // The last row needs no padding: 3 rows of 8 pixel bytes at a stride of 16 need 2 * 16 + 8 =
    // 40 bytes, not 48.
    if (bytes.size() < (static_cast<std::size_t>(format.height) - 1) * format.bytesPerRow + rowBytes) return nullptr;
    return std::make_shared<const CGImage>(MadeByCreate{}, format, *layout, std::move(owner), bytes);
}

// x must be in 0 to width - 1 and y in 0 to height - 1, as the offset is used just as computed.
Pixel CGImage::pixel(int x, int y) const {
    const std::size_t offset = static_cast<std::size_t>(y) * format_.bytesPerRow +
                               static_cast<std::size_t>(x) * static_cast<std::size_t>(layout_.bytesPerPixel());
    return layout_.read(bytes_.data() + offset);
}

ImageRef CGImage::cropping(Rect rect) const {
    const double left = std::max(std::floor(rect.minX()), 0.0);
    const double top = std::max(std::floor(rect.minY()), 0.0);
    const double right = std::min(std::ceil(rect.maxX()), static_cast<double>(width()));
    const double bottom = std::min(std::ceil(rect.maxY()), static_cast<double>(height()));
    // The sum is not finite as soon as one edge is NaN or infinite, so such rectangles leave here
    // before the casts to int.
    if (!std::isfinite(left + top + right + bottom) || right <= left || bottom <= top) return nullptr;
    ImageFormat cropped = format_;
    cropped.width = static_cast<int>(right - left);
    cropped.height = static_cast<int>(bottom - top);
    const auto pixelBytes = static_cast<std::size_t>(layout_.bytesPerPixel());
    // The span starts at the crop's top-left pixel; since the stride stays the source's, one
    // stride further is still the pixel below.
    const auto first = static_cast<std::size_t>(top) * format_.bytesPerRow + static_cast<std::size_t>(left) * pixelBytes;
    const auto length = (static_cast<std::size_t>(cropped.height) - 1) * format_.bytesPerRow +
                        static_cast<std::size_t>(cropped.width) * pixelBytes;
    // The format differs from this one only in its size, so it needs no second check.
    return std::make_shared<const CGImage>(MadeByCreate{}, cropped, layout_, owner_, bytes_.subspan(first, length));
}

}  // namespace vell
