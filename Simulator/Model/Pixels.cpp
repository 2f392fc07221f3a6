/*
 * Converts points to whole pixels and addresses and fills an image's bytes, four a pixel, row
 * after row.
 */
#include "Simulator/Model/Pixels.h"

#include "Simulator/Model/PixelFont.h"

#include <algorithm>
#include <cmath>

namespace vell::sim {

// Rounds to the nearest pixel, halves away from zero: 1.25 points at scale 2 make 3 pixels.
int toPixels(double points, double scale) { return static_cast<int>(std::lround(points * scale)); }

int pixelsPerPoint(double scale) { return std::max(1, toPixels(1, scale)); }

int centredTextTop(int height, int pixelSize) { return (height - pixelFont::kGlyphHeight * pixelSize) / 2; }

std::size_t pixelOffset(const ItemImage& image, int x, int y) {
    // Widened before multiplying, so the product isn't computed as an int. In an image 10 wide,
    // pixel (3, 2) starts at byte 92.
    return (static_cast<std::size_t>(y) * image.width + x) * 4;
}

// The first row is painted pixel by pixel and copied to the others.
void fillPixels(ItemImage& image, int x, int y, int width, int height, Rgba colour) {
    // Clips to the image: x = -3 with width 5 leaves columns 0 and 1.
    const int firstRow = std::max(y, 0);
    const int lastRow = std::min(y + height, image.height);
    const int firstColumn = std::max(x, 0);
    const int lastColumn = std::min(x + width, image.width);
    // Leaves before an address is taken for a rectangle with no pixel in the image.
    if (firstRow >= lastRow || firstColumn >= lastColumn) return;
    auto* const first = &image.rgba[pixelOffset(image, firstColumn, firstRow)];
    for (int column = firstColumn; column < lastColumn; ++column) {
        auto* pixel = first + static_cast<std::size_t>(column - firstColumn) * 4;
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
        pixel[3] = colour.alpha;
    }
    const auto rowBytes = static_cast<std::size_t>(lastColumn - firstColumn) * 4;
    for (int row = firstRow + 1; row < lastRow; ++row) {
        std::copy_n(first, rowBytes, &image.rgba[pixelOffset(image, firstColumn, row)]);
    }
}

}  // namespace vell::sim
