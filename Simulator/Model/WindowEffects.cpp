#include "Simulator/Model/WindowEffects.h"

#include "Simulator/Model/Pixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vell::sim {

namespace {

// The edge: a line one point wide just outside the frame.
constexpr double kEdgeWidth = 1;
constexpr double kEdgeOpacity = 0.3;
// The shadow: darkest at the frame, cast this far down, gone kShadowReach points out.
constexpr double kShadowOpacity = 0.3;
constexpr double kShadowDrop = 4;
// Box blurs run three times over stand in for a Gaussian one.
constexpr int kBlurPasses = 3;

// The rows or columns from `first` to `last` that lie in a picture side `length` long.
struct Span {
    std::int64_t first;
    std::int64_t last;
};

Span within(std::int64_t first, std::int64_t last, int length) {
    return {std::max<std::int64_t>(first, 0), std::min<std::int64_t>(last, length)};
}

// How far the pixel's middle lies outside the run from `start`, `length` pixels long, in points; 0 inside it.
double distanceOutside(std::int64_t pixel, std::int64_t start, std::int64_t length, double scale) {
    const double middle = static_cast<double>(pixel) + 0.5;
    if (middle < static_cast<double>(start)) return (static_cast<double>(start) - middle) / scale;
    if (middle > static_cast<double>(start + length)) return (middle - static_cast<double>(start + length)) / scale;
    return 0;
}

// How far the pixel's middle lies outside the frame with its corners rounded by `radius` points, in points; 0 or
// less inside. `top` is the frame's top row, or the one the shadow is cast from.
double outsideRounded(std::int64_t column, std::int64_t row, const PixelFrame& frame, std::int64_t top, double radius,
                      double xScale, double yScale) {
    const auto insetX = static_cast<std::int64_t>(std::lround(radius * xScale));
    const auto insetY = static_cast<std::int64_t>(std::lround(radius * yScale));
    const double outsideX = distanceOutside(column, frame.left + insetX, frame.width - 2 * insetX, xScale);
    const double outsideY = distanceOutside(row, top + insetY, frame.height - 2 * insetY, yScale);
    if (outsideX == 0 && outsideY == 0) return -radius;
    return std::hypot(outsideX, outsideY) - radius;
}

// A radius that fits the frame: at most half its shorter side.
double fittedRadius(double radius, const PixelFrame& frame, double xScale, double yScale) {
    return std::clamp(radius, 0.0, std::min(frame.width / xScale, frame.height / yScale) / 2);
}

// Black at `opacity` over one straight-alpha pixel.
void darken(std::uint8_t* pixel, double opacity) {
    for (int channel = 0; channel < 3; ++channel) {
        pixel[channel] = static_cast<std::uint8_t>(std::lround(pixel[channel] * (1 - opacity)));
    }
    pixel[3] = static_cast<std::uint8_t>(std::lround(255 * (opacity + pixel[3] / 255.0 * (1 - opacity))));
}

// How dark the edge and the shadow make a pixel this far out from the frame, across and down, in points.
double shadowOpacityAt(double outsideX, double outsideY, double belowDropped) {
    const double edge = std::max(outsideX, outsideY) <= kEdgeWidth ? kEdgeOpacity : 0;
    const double distance = std::hypot(outsideX, belowDropped);
    const double fading = std::max(0.0, 1 - distance / kShadowReach);
    const double shadow = kShadowOpacity * fading * fading;
    return 1 - (1 - edge) * (1 - shadow);
}

// One run of a box blur, `reach` pixels each way, along `count` premultiplied pixels `stride` bytes apart; the
// pixels past the ends count as the end ones. The run is copied out padded with those end pixels, so that the
// window slides along it without a bound to check at each step.
void boxBlurRun(std::uint8_t* first, int count, std::size_t stride, int reach, std::vector<std::uint8_t>& scratch) {
    const int width = 2 * reach + 1;
    // One more on the right: the last step reads the pixel after its window before it is done.
    const int padded = count + width;
    scratch.resize(static_cast<std::size_t>(padded) * 4);
    for (int index = 0; index < padded; ++index) {
        const auto source = static_cast<std::size_t>(std::clamp(index - reach, 0, count - 1));
        std::copy_n(first + stride * source, 4, &scratch[static_cast<std::size_t>(index) * 4]);
    }
    for (int channel = 0; channel < 4; ++channel) {
        const std::uint8_t* in = scratch.data() + channel;
        std::uint8_t* out = first + channel;
        int sum = 0;
        for (int index = 0; index < width; ++index) sum += in[static_cast<std::size_t>(index) * 4];
        for (int index = 0; index < count; ++index) {
            out[stride * static_cast<std::size_t>(index)] = static_cast<std::uint8_t>((sum + width / 2) / width);
            sum += in[static_cast<std::size_t>(index + width) * 4] - in[static_cast<std::size_t>(index) * 4];
        }
    }
}

// The picture's pixels in the rectangle, premultiplied, row by row.
struct Region {
    int left;
    int top;
    int width;
    int height;
    std::vector<std::uint8_t> pixels;

    std::uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Region premultipliedRegion(const ItemImage& picture, int left, int top, int width, int height) {
    Region region{left, top, width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* source = &picture.rgba[pixelOffset(picture, left + x, top + y)];
            std::uint8_t* target = region.at(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                target[channel] = static_cast<std::uint8_t>((source[channel] * source[3] + 127) / 255);
            }
            target[3] = source[3];
        }
    }
    return region;
}

// Half a box's width each way, so that the passes spread a pixel about `radius` points.
int boxReach(double radius, double scale) { return std::max(1, static_cast<int>(std::lround(radius * scale / 2))); }

// How dark the edge and shadow make the pixel, 0 inside the frame; the frame's corners rounded by `radius` points,
// square at 0, and the shadow cast from `droppedTop`.
double shadowOpacityOf(std::int64_t column, std::int64_t row, const PixelFrame& frame, std::int64_t droppedTop,
                       double radius, double xScale, double yScale) {
    if (radius <= 0) {
        const double outsideX = distanceOutside(column, frame.left, frame.width, xScale);
        const double outsideY = distanceOutside(row, frame.top, frame.height, yScale);
        if (outsideX == 0 && outsideY == 0) return 0;
        return shadowOpacityAt(outsideX, outsideY, distanceOutside(row, droppedTop, frame.height, yScale));
    }
    const double outside = outsideRounded(column, row, frame, frame.top, radius, xScale, yScale);
    if (outside <= 0) return 0;
    const double edge = outside <= kEdgeWidth ? kEdgeOpacity : 0;
    const double dropped = std::max(0.0, outsideRounded(column, row, frame, droppedTop, radius, xScale, yScale));
    const double fading = std::max(0.0, 1 - dropped / kShadowReach);
    return 1 - (1 - edge) * (1 - kShadowOpacity * fading * fading);
}

}  // namespace

void drawWindowShadow(ItemImage& picture, const PixelFrame& frame, double xScale, double yScale, double cornerRadius) {
    const double radius = fittedRadius(cornerRadius, frame, xScale, yScale);
    const auto reachX = static_cast<std::int64_t>(std::ceil(kShadowReach * xScale));
    const auto reachY = static_cast<std::int64_t>(std::ceil((kShadowReach + kShadowDrop) * yScale));
    const Span rows = within(frame.top - reachY, frame.top + frame.height + reachY, picture.height);
    const Span columns = within(frame.left - reachX, frame.left + frame.width + reachX, picture.width);
    const auto droppedTop = frame.top + static_cast<std::int64_t>(std::lround(kShadowDrop * yScale));
    for (std::int64_t row = rows.first; row < rows.last; ++row) {
        for (std::int64_t column = columns.first; column < columns.last; ++column) {
            const double opacity = shadowOpacityOf(column, row, frame, droppedTop, radius, xScale, yScale);
            if (opacity > 0) {
                darken(&picture.rgba[pixelOffset(picture, static_cast<int>(column), static_cast<int>(row))], opacity);
            }
        }
    }
}

double blurReach(double radius) { return radius <= 0 ? 0 : kBlurPasses * (radius / 2 + 1); }

void blurBehind(ItemImage& picture, const PixelFrame& frame, double radius, double xScale, double yScale,
                double cornerRadius) {
    if (radius <= 0) return;
    const double corner = fittedRadius(cornerRadius, frame, xScale, yScale);
    const Span rows = within(frame.top, frame.top + frame.height, picture.height);
    const Span columns = within(frame.left, frame.left + frame.width, picture.width);
    if (rows.first >= rows.last || columns.first >= columns.last) return;
    const int reachX = boxReach(radius, xScale);
    const int reachY = boxReach(radius, yScale);
    const Span readRows = within(rows.first - kBlurPasses * reachY, rows.last + kBlurPasses * reachY, picture.height);
    const Span readColumns =
        within(columns.first - kBlurPasses * reachX, columns.last + kBlurPasses * reachX, picture.width);
    Region region = premultipliedRegion(picture, static_cast<int>(readColumns.first), static_cast<int>(readRows.first),
                                        static_cast<int>(readColumns.last - readColumns.first),
                                        static_cast<int>(readRows.last - readRows.first));
    std::vector<std::uint8_t> scratch;
    const std::size_t rowBytes = static_cast<std::size_t>(region.width) * 4;
    for (int pass = 0; pass < kBlurPasses; ++pass) {
        for (int y = 0; y < region.height; ++y) boxBlurRun(region.at(0, y), region.width, 4, reachX, scratch);
        for (int x = 0; x < region.width; ++x) boxBlurRun(region.at(x, 0), region.height, rowBytes, reachY, scratch);
    }
    for (std::int64_t row = rows.first; row < rows.last; ++row) {
        for (std::int64_t column = columns.first; column < columns.last; ++column) {
            if (corner > 0 && outsideRounded(column, row, frame, frame.top, corner, xScale, yScale) > 0) continue;
            const std::uint8_t* blurred =
                region.at(static_cast<int>(column - region.left), static_cast<int>(row - region.top));
            std::uint8_t* pixel = &picture.rgba[pixelOffset(picture, static_cast<int>(column), static_cast<int>(row))];
            pixel[3] = blurred[3];
            for (int channel = 0; channel < 3; ++channel) {
                pixel[channel] = blurred[3] == 0 ? 0
                                                 : static_cast<std::uint8_t>(std::min(
                                                       255, (blurred[channel] * 255 + blurred[3] / 2) / blurred[3]));
            }
        }
    }
}

ItemImage withRoundedCorners(ItemImage image, double radius) {
    const PixelFrame frame{0, 0, image.width, image.height};
    const double fitted = fittedRadius(radius, frame, image.scale, image.scale);
    if (fitted <= 0) return image;
    const auto inset = static_cast<int>(std::ceil(fitted * image.scale));
    const auto fade = [&](int column, int row) {
        // Half a pixel each side of the curve: how much of the pixel lies inside it.
        const double outside = outsideRounded(column, row, frame, 0, fitted, image.scale, image.scale) * image.scale;
        const double coverage = std::clamp(0.5 - outside, 0.0, 1.0);
        std::uint8_t& alpha = image.rgba[pixelOffset(image, column, row) + 3];
        alpha = static_cast<std::uint8_t>(std::lround(alpha * coverage));
    };
    for (int row = 0; row < std::min(inset, image.height); ++row) {
        for (int column = 0; column < std::min(inset, image.width); ++column) {
            fade(column, row);
            fade(image.width - 1 - column, row);
            fade(column, image.height - 1 - row);
            fade(image.width - 1 - column, image.height - 1 - row);
        }
    }
    return image;
}

}  // namespace vell::sim
