#pragma once

#include "Platform/Graphics/BitmapContext.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>

namespace vell {

enum class RectEdge { minX, minY, maxX, maxY };

// A read-only view of an image's alpha values, one byte each, rows from the top. It keeps the image and the
// bitmap that owns the bytes alive. A value counts as opaque when it is greater than the threshold.
class AlphaMask {
public:
    // None for an image without pixels, a threshold of 1 or more, or when the alpha bitmap cannot be made or
    // is too small for the image.
    static std::optional<AlphaMask> make(ImageRef image, double maxAlpha);

    int width() const { return width_; }
    int height() const { return height_; }
    int threshold() const { return threshold_; }
    std::uint8_t value(int x, int y) const {
        return bytes_[static_cast<std::size_t>(y) * rowStride_ + static_cast<std::size_t>(x) * pixelStride_ +
                      alphaOffset_];
    }
    bool isOpaque(int x, int y) const { return value(x, y) > threshold_; }
    // Whether any value is greater than the threshold.
    bool hasOpaqueValue() const;

    // The image without its transparent margins at the given edges: the image itself when there are none or
    // no edge is asked for; none when the image is wholly transparent or cannot be cropped.
    ImageRef trimmedImage(const std::set<RectEdge>& edges) const;

private:
    AlphaMask(ImageRef image, std::shared_ptr<BitmapContext> context, int threshold);

    // The index of the first column (or row) from the given edge that holds an opaque value.
    std::optional<int> firstOpaqueLine(RectEdge edge) const;
    bool columnIsOpaque(int x) const;
    bool rowIsOpaque(int y) const;

    ImageRef image_;
    std::shared_ptr<BitmapContext> context_;
    std::span<const std::uint8_t> bytes_;
    std::size_t rowStride_;
    std::size_t pixelStride_ = 1;
    std::size_t alphaOffset_ = 0;
    int threshold_;
    int width_;
    int height_;
};

// The threshold on the 0-255 scale of one between 0 and 1: clamped, then cut to an integer.
int alphaThresholdValue(double maxAlpha);

}  // namespace vell
