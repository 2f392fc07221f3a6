#pragma once

#include "Simulator/Model/Pixels.h"
#include "Simulator/Protocol/ItemImage.h"

#include <cstdint>
#include <string_view>

namespace vell::sim {

// A pixel surface the simulator draws item images and menu-bar snapshots on. Coordinates are pixels; drawing
// outside the surface is clipped.
class Canvas {
public:
    Canvas(int width, int height, Rgba fill);

    int width() const { return image_.width; }
    int height() const { return image_.height; }

    void fillRect(int x, int y, int width, int height, Rgba colour);
    // Each font pixel becomes a square of `pixelSize` pixels; (x, y) is the top-left corner of the text.
    void drawText(std::string_view text, int x, int y, int pixelSize, Rgba colour);
    // Draws the image with its alpha over what is there.
    void drawImage(const ItemImage& image, int x, int y, double alpha = 1);

    ItemImage take(double scale) &&;

private:
    // The colour at `alpha` over the pixel whose four bytes start there.
    static void blend(std::uint8_t* pixel, Rgba colour, double alpha);

    ItemImage image_;
};

}  // namespace vell::sim
