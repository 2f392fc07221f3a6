#pragma once

#include "Platform/Graphics/CGImage.h"

#include <memory>

namespace vell {

// How a scaled draw samples its source: `none` takes the nearest source pixel; every other quality averages
// the source pixels each destination pixel covers, weighted by the area covered. One fixed filter per
// setting, so the same draw always gives the same bytes.
enum class InterpolationQuality { defaultQuality, none, low, medium, high };

// `normal` draws over what is there (source over); `copy` replaces it.
enum class BlendMode { normal, copy };

// A drawing surface over a zero-filled bitmap of its own. Drawing coordinates have their origin at the
// bottom-left corner with y growing up, as the system's drawing has it; the bytes keep the top row first.
class BitmapContext {
public:
    // None for a size of 0 or less, an unsupported format, or a row stride too small for a row. A stride of 0
    // lets the context choose one.
    static std::unique_ptr<BitmapContext> create(int width, int height, int bitsPerComponent, std::size_t bytesPerRow,
                                                 std::optional<ColorSpace> space, BitmapInfo info);

    int width() const { return format_.width; }
    int height() const { return format_.height; }
    std::size_t bytesPerRow() const { return format_.bytesPerRow; }
    const ImageFormat& format() const { return format_; }
    std::span<const std::uint8_t> data() const { return bytes_; }

    void setInterpolationQuality(InterpolationQuality quality) { quality_ = quality; }
    void setBlendMode(BlendMode mode) { blendMode_ = mode; }

    // Draws the whole image scaled into `rect`. Destination pixels whose centres lie inside the rectangle are
    // painted.
    void draw(const CGImage& image, Rect rect);

    // An image of the context's current pixels.
    ImageRef makeImage() const;

private:
    BitmapContext(const ImageFormat& format, const PixelLayout& layout);

    Pixel sample(const CGImage& image, double left, double top, double right, double bottom) const;
    void paint(int x, int y, const Pixel& source);

    ImageFormat format_;
    PixelLayout layout_;
    std::vector<std::uint8_t> bytes_;
    InterpolationQuality quality_ = InterpolationQuality::defaultQuality;
    BlendMode blendMode_ = BlendMode::normal;
};

}  // namespace vell
