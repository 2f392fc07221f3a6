/*
 * Draws an image at its own size into an alpha-only bitmap and scans those bytes to find and crop
 * transparent margins. make does the checks that the unchecked reads in value() rely on, so a mask
 * exists only with a buffer large enough for its width and height. trimmedImage asks
 * firstOpaqueLine once for each requested edge, which tests whole columns or rows through
 * isOpaque, and then crops the kept image by the margins found.
 */
#include "Vell/Foundation/AlphaMask.h"

#include <algorithm>

namespace vell {

// The fraction is dropped: 0.5 gives 127.5 and so 127, which makes 128 the lowest opaque value.
// Negative input becomes 0, where any non-zero alpha counts as opaque.
int alphaThresholdValue(double maxAlpha) { return static_cast<int>(std::clamp(maxAlpha * 255, 0.0, 255.0)); }

std::optional<AlphaMask> AlphaMask::make(ImageRef image, double maxAlpha) {
    // At 1 the threshold would be 255, which no byte can exceed, so nothing could ever count as
    // opaque.
    if (!image || maxAlpha >= 1) return std::nullopt;
    const int width = image->width();
    const int height = image->height();
    if (width <= 0 || height <= 0) return std::nullopt;
    std::shared_ptr<BitmapContext> context = BitmapContext::create(width, height, 8, 0, ColorSpace::deviceGray,
                                                                   BitmapInfo(AlphaInfo::only, ByteOrder::standard));
    if (!context) return std::nullopt;
    const std::size_t stride = context->bytesPerRow();
    // The last row needs only its width in bytes, not a full stride: 10 by 3 pixels with a stride
    // of 16 need 2 * 16 + 10 = 42 bytes.
    if (stride < static_cast<std::size_t>(width) ||
        context->data().size() < (static_cast<std::size_t>(height) - 1) * stride + static_cast<std::size_t>(width)) {
        return std::nullopt;
    }
    // Drawn one to one, so mask coordinates can serve as crop coordinates in the image.
    context->draw(*image, makeRect(0, 0, width, height));
    return AlphaMask(std::move(image), std::move(context), alphaThresholdValue(maxAlpha));
}

// Members are initialised in the order the class declares them, so context_ must stay declared
// before the members read from it; the parameter is already moved from by then.
AlphaMask::AlphaMask(ImageRef image, std::shared_ptr<BitmapContext> context, int threshold)
    : image_(std::move(image)),
      context_(std::move(context)),
      bytes_(context_->data()),
      rowStride_(context_->bytesPerRow()),
      threshold_(threshold),
      width_(context_->width()),
      height_(context_->height()) {}

bool AlphaMask::hasOpaqueValue() const {
    for (int y = 0; y < height_; ++y) {
        if (rowIsOpaque(y)) return true;
    }
    return false;
}

bool AlphaMask::columnIsOpaque(int x) const {
    for (int y = 0; y < height_; ++y) {
        if (isOpaque(x, y)) return true;
    }
    return false;
}

bool AlphaMask::rowIsOpaque(int y) const {
    for (int x = 0; x < width_; ++x) {
        if (isOpaque(x, y)) return true;
    }
    return false;
}

std::optional<int> AlphaMask::firstOpaqueLine(RectEdge edge) const {
    const bool columns = edge == RectEdge::minX || edge == RectEdge::maxX;
    const bool fromEnd = edge == RectEdge::maxX || edge == RectEdge::maxY;
    const int count = columns ? width_ : height_;
    for (int step = 0; step < count; ++step) {
        // From the far edge the index runs downwards: with 10 columns, step 0 tests column 9.
        const int line = fromEnd ? count - 1 - step : step;
        if (columns ? columnIsOpaque(line) : rowIsOpaque(line)) return line;
    }
    return std::nullopt;
}

ImageRef AlphaMask::trimmedImage(const std::set<RectEdge>& edges) const {
    if (edges.empty()) return image_;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (const RectEdge edge : edges) {
        const auto line = firstOpaqueLine(edge);
        // Each search covers the full width or height, so one edge without an opaque line proves
        // the whole image transparent.
        if (!line) return nullptr;
        switch (edge) {
            case RectEdge::minX: left = *line; break;
            case RectEdge::minY: top = *line; break;
            // Turns an index into a margin: with a width of 10 and the last opaque column at 7, 10
            // - 7 - 1 = 2 columns go.
            case RectEdge::maxX: right = width_ - *line - 1; break;
            case RectEdge::maxY: bottom = height_ - *line - 1; break;
        }
    }
    if (left == 0 && top == 0 && right == 0 && bottom == 0) return image_;
    return image_->cropping(
        makeRect(left, top, std::max(width_ - left - right, 0), std::max(height_ - top - bottom, 0)));
}

}  // namespace vell
