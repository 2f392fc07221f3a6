#include "Simulator/Model/Canvas.h"

#include "Simulator/Model/PixelFont.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vell::sim {

Canvas::Canvas(int width, int height, Rgba fill) {
    image_.width = std::max(width, 0);
    image_.height = std::max(height, 0);
    image_.rgba.resize(static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height) * 4);
    // The pixels start out clear: a clear surface, most item windows' and captures', is not filled twice.
    const bool clear = fill.red == 0 && fill.green == 0 && fill.blue == 0 && fill.alpha == 0;
    if (!clear) fillRect(0, 0, image_.width, image_.height, fill);
}

void Canvas::fillRect(int x, int y, int width, int height, Rgba colour) {
    fillPixels(image_, x, y, width, height, colour);
}

void Canvas::drawText(std::string_view text, int x, int y, int pixelSize, Rgba colour) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto rows = pixelFont::glyphRows(text[index]);
        const int left = x + static_cast<int>(index) * pixelFont::kAdvance * pixelSize;
        for (int row = 0; row < pixelFont::kGlyphHeight; ++row) {
            for (int column = 0; column < pixelFont::kGlyphWidth; ++column) {
                if (rows[row] & (1u << (pixelFont::kGlyphWidth - 1 - column))) {
                    fillRect(left + column * pixelSize, y + row * pixelSize, pixelSize, pixelSize, colour);
                }
            }
        }
    }
}

// Only the image's pixels that land on the surface are visited: an item window can be far wider than its display.
// A clear source pixel leaves what is under it and an opaque one at full alpha replaces it, exactly as the blend
// would have them.
void Canvas::drawImage(const ItemImage& image, int x, int y, double alpha) {
    if (alpha <= 0) return;
    const int firstRow = std::max(0, -y);
    const int lastRow = std::min(image.height, image_.height - y);
    const int firstColumn = std::max(0, -x);
    const int lastColumn = std::min(image.width, image_.width - x);
    for (int row = firstRow; row < lastRow; ++row) {
        const auto* source = &image.rgba[pixelOffset(image, firstColumn, row)];
        auto* target = &image_.rgba[pixelOffset(image_, x + firstColumn, y + row)];
        for (int column = firstColumn; column < lastColumn; ++column, source += 4, target += 4) {
            if (source[3] == 0) continue;
            if (source[3] == 255 && alpha == 1) {
                std::copy_n(source, 4, target);
                continue;
            }
            blend(target, Rgba{source[0], source[1], source[2], source[3]}, alpha);
        }
    }
}

void Canvas::blend(std::uint8_t* pixel, Rgba colour, double alpha) {
    const double coverage = colour.alpha / 255.0 * alpha;
    const auto mix = [&](std::uint8_t under, std::uint8_t over) {
        return static_cast<std::uint8_t>(std::lround(under + (over - under) * coverage));
    };
    pixel[0] = mix(pixel[0], colour.red);
    pixel[1] = mix(pixel[1], colour.green);
    pixel[2] = mix(pixel[2], colour.blue);
    pixel[3] = static_cast<std::uint8_t>(std::lround(pixel[3] + (255 - pixel[3]) * coverage));
}

ItemImage Canvas::take(double scale) && {
    image_.scale = scale;
    return std::move(image_);
}

}  // namespace vell::sim
