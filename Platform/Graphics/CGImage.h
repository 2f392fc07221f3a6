#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/BitmapInfo.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/PixelLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vell {

class CGImage;
using ImageRef = std::shared_ptr<const CGImage>;

// The description of an image's pixels in memory.
struct ImageFormat {
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    int bitsPerPixel = 32;
    std::size_t bytesPerRow = 0;
    std::optional<ColorSpace> colorSpace;
    BitmapInfo bitmapInfo;
};

// An immutable bitmap image: its pixels never change once made, so images are shared freely across threads.
// Rows are stored top row first. Images may share one block of bytes (a crop shares its source's, an image of a
// bitmap context the context's until the context draws again), so making one rarely copies pixels.
class CGImage {
public:
    // None when the format is not a supported one or the bytes are too few for it.
    static ImageRef create(const ImageFormat& format, std::vector<std::uint8_t> bytes);
    // The same over bytes that `owner` keeps alive and nobody writes again.
    static ImageRef create(const ImageFormat& format, std::shared_ptr<const void> owner,
                           std::span<const std::uint8_t> bytes);

    int width() const { return format_.width; }
    int height() const { return format_.height; }
    int bitsPerComponent() const { return format_.bitsPerComponent; }
    int bitsPerPixel() const { return format_.bitsPerPixel; }
    std::size_t bytesPerRow() const { return format_.bytesPerRow; }
    std::optional<ColorSpace> colorSpace() const { return format_.colorSpace; }
    BitmapInfo bitmapInfo() const { return format_.bitmapInfo; }
    const ImageFormat& format() const { return format_; }
    const PixelLayout& layout() const { return layout_; }

    // The image's bytes as its data provider hands them out.
    std::span<const std::uint8_t> data() const { return bytes_; }

    // The pixel at column x of row y (rows from the top), premultiplied.
    Pixel pixel(int x, int y) const;

    // The part of the image inside `rect` (pixels, rows from the top), after widening it to whole pixels and
    // cutting it to the image; none when nothing is left. It shares this image's bytes and row stride.
    ImageRef cropping(Rect rect) const;

private:
    // Only `create` makes images; the key lets it make them in one allocation with their count.
    struct MadeByCreate {};

public:
    CGImage(MadeByCreate, const ImageFormat& format, const PixelLayout& layout, std::shared_ptr<const void> owner,
            std::span<const std::uint8_t> bytes)
        : format_(format), layout_(layout), owner_(std::move(owner)), bytes_(bytes) {}

private:

    ImageFormat format_;
    PixelLayout layout_;
    std::shared_ptr<const void> owner_;
    std::span<const std::uint8_t> bytes_;
};

}  // namespace vell
