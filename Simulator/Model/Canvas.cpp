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
    fillRect(0, 0, image_.width, image_.height, fill);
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

void Canvas::drawImage(const ItemImage& image, int x, int y, double alpha) {
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const auto* source = &image.rgba[pixelOffset(image, column, row)];
            blendPixel(x + column, y + row, Rgba{source[0], source[1], source[2], source[3]}, alpha);
        }
    }
}

void Canvas::blendPixel(int x, int y, Rgba colour, double alpha) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    const double coverage = colour.alpha / 255.0 * alpha;
    auto* pixel = &image_.rgba[pixelOffset(image_, x, y)];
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
