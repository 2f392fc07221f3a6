#include "Simulator/Model/Pixels.h"

#include "Simulator/Model/PixelFont.h"

#include <algorithm>
#include <cmath>

namespace vell::sim {

int toPixels(double points, double scale) { return static_cast<int>(std::lround(points * scale)); }

int pixelsPerPoint(double scale) { return std::max(1, toPixels(1, scale)); }

int centredTextTop(int height, int pixelSize) { return (height - pixelFont::kGlyphHeight * pixelSize) / 2; }

std::size_t pixelOffset(const ItemImage& image, int x, int y) {
    return (static_cast<std::size_t>(y) * image.width + x) * 4;
}

void fillPixels(ItemImage& image, int x, int y, int width, int height, Rgba colour) {
    for (int row = std::max(y, 0); row < std::min(y + height, image.height); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + width, image.width); ++column) {
            auto* pixel = &image.rgba[pixelOffset(image, column, row)];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
            pixel[3] = colour.alpha;
        }
    }
}

}  // namespace vell::sim
