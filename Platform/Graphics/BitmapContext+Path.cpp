/*
 * Fills paths with anti-aliased edges and an optional blurred shadow, under a graphics state that
 * can be saved and restored. A fill turns the path's bounds into device pixels cut to the clip,
 * measures the share of each pixel the path covers, and paints the colour scaled by that share.
 * The shadow takes the same route over a wider area, with a blur between measuring and painting,
 * and goes first so that the shape lands on top of it.
 */
#include "Platform/Graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

// Samples per side of a pixel when measuring how much of it a path covers.
constexpr int kCoverageSamples = 4;
// Box blurs run three times approximate a Gaussian.
constexpr int kBlurPasses = 3;

// Colour is multiplied by alpha here, once, so later code can fade it by scaling all four
// components alike. Components 1, 0, 0 with alpha 0.5 give 127.5, 0, 0, 127.5.
Pixel premultipliedColor(const CGColor& color) {
    const auto rgb = color.convertedToDeviceRGB();
    if (!rgb) return {};
    const double alpha = rgb->components[3] * 255;
    return {rgb->components[0] * alpha, rgb->components[1] * alpha, rgb->components[2] * alpha, alpha};
}

Pixel scaled(const Pixel& color, double amount) {
    return {color.red * amount, color.green * amount, color.blue * amount, color.alpha * amount};
}

// One pass of a box blur of the given radius along rows (step 1) or columns (step width).
void boxBlur(std::vector<double>& values, int width, int height, int radius, bool alongRows) {
    // Sums read from a copy: writing straight into `values` would feed already blurred neighbours
    // into the next sums.
    const std::vector<double> source = values;
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const auto at = [&](int line, int position) {
        return alongRows ? static_cast<std::size_t>(line) * width + position
                         : static_cast<std::size_t>(position) * width + line;
    };
    for (int line = 0; line < lines; ++line) {
        for (int position = 0; position < length; ++position) {
            double sum = 0;
            for (int offset = -radius; offset <= radius; ++offset) {
                const int neighbour = position + offset;
                if (neighbour >= 0 && neighbour < length) sum += source[at(line, neighbour)];
            }
            // The divisor stays the full window even where that hangs over the edge, so everything
            // outside counts as 0. With radius 1, a line of 1, 1, 1 becomes 2/3, 1, 2/3.
            values[at(line, position)] = sum / (2 * radius + 1);
        }
    }
}

}  // namespace

void BitmapContext::saveGState() { savedStates_.push_back(state_); }

void BitmapContext::restoreGState() {
    if (savedStates_.empty()) return;
    state_ = savedStates_.back();
    savedStates_.pop_back();
}

void BitmapContext::setFillColor(const CGColor& color) { state_.fillColor = premultipliedColor(color); }

void BitmapContext::setShadow(double blur, const CGColor& color) {
    state_.shadowBlur = std::max(blur, 0.0);
    state_.shadowColor = premultipliedColor(color);
}

// The new area is cut to the current clip, so clipping can only narrow; a wider clip comes back
// through restoreGState.
void BitmapContext::clip(Rect rect) { state_.clip = clippedArea(rect); }

bool BitmapContext::isInsideClip(int x, int y) const {
    return x >= state_.clip.left && x < state_.clip.right && y >= state_.clip.top && y < state_.clip.bottom;
}

BitmapContext::PixelArea BitmapContext::clippedArea(Rect rect) const {
    // Rounds an edge to the first pixel whose centre is at or past it: 2.5 gives 2, 2.6 gives 3.
    // Used for both ends, it makes the low edge inclusive and the high edge exclusive.
    const auto edge = [](double value) { return static_cast<int>(std::ceil(value - 0.5)); };
    const PixelArea& clip = state_.clip;
    PixelArea area{std::max(clip.left, edge(rect.minX())), std::max(clip.top, edge(height() - rect.maxY())),
                   std::min(clip.right, edge(rect.maxX())), std::min(clip.bottom, edge(height() - rect.minY()))};
    // A rectangle outside the clip would leave right below left. Raising the far edges makes the
    // area empty instead, which coverage needs because it sizes its vector from width and height.
    area.right = std::max(area.right, area.left);
    area.bottom = std::max(area.bottom, area.top);
    return area;
}

std::vector<double> BitmapContext::coverage(const NSBezierPath& path, const PixelArea& area) const {
    std::vector<double> covered(static_cast<std::size_t>(area.width()) * area.height(), 0);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            int inside = 0;
            for (int row = 0; row < kCoverageSamples; ++row) {
                for (int column = 0; column < kCoverageSamples; ++column) {
                    const double sampleX = x + (column + 0.5) / kCoverageSamples;
                    // Pixel rows count from the top while path coordinates grow upwards, hence the
                    // flip. Samples sit at the centres of a 4 by 4 grid, so 4 hits out of 16 give
                    // a coverage of 0.25.
                    const double sampleY = height() - (y + (row + 0.5) / kCoverageSamples);
                    if (path.contains({sampleX, sampleY})) ++inside;
                }
            }
            covered[static_cast<std::size_t>(y - area.top) * area.width() + (x - area.left)] =
                static_cast<double>(inside) / (kCoverageSamples * kCoverageSamples);
        }
    }
    return covered;
}

void BitmapContext::paintCoverage(const std::vector<double>& covered, const PixelArea& area, const Pixel& color) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const double amount = covered[static_cast<std::size_t>(y - area.top) * area.width() + (x - area.left)];
            if (amount > 0) paint(x, y, scaled(color, amount));
        }
    }
}

void BitmapContext::fill(const NSBezierPath& path) {
    prepareToDraw();
    const Rect bounds = path.bounds();
    if (state_.shadowColor) {
        const int radius = static_cast<int>(std::lround(state_.shadowBlur / 2));
        // Each blur pass spreads coverage by `radius`, so the area must grow by all three passes
        // plus a spare pixel. A blur of 8 gives radius 4 and reach 13.
        const double reach = radius * kBlurPasses + 1;
        const PixelArea area = clippedArea(makeRect(bounds.minX() - reach, bounds.minY() - reach,
                                                    bounds.width() + 2 * reach, bounds.height() + 2 * reach));
        std::vector<double> shadow = coverage(path, area);
        // Radius 0 skips the blur and leaves a shadow with the shape's own edges.
        for (int pass = 0; radius > 0 && pass < kBlurPasses; ++pass) {
            boxBlur(shadow, area.width(), area.height(), radius, true);
            boxBlur(shadow, area.width(), area.height(), radius, false);
        }
        paintCoverage(shadow, area, *state_.shadowColor);
    }
    const PixelArea area = clippedArea(bounds);
    paintCoverage(coverage(path, area), area, state_.fillColor);
}

}  // namespace vell
