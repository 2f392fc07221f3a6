#pragma once

#include "Simulator/Protocol/ItemImage.h"

#include <cstddef>
#include <cstdint>

namespace vell::sim {

// What the simulator's renderers share: colours, points turned into pixels, and an image's pixels addressed.

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

inline constexpr Rgba kClear{0, 0, 0, 0};

int toPixels(double points, double scale);

// One point in pixels, never less than one: the size of a font pixel or of a stroke.
int pixelsPerPoint(double scale);

// The top row of a line of the pixel font drawn at `pixelSize`, centred in a band `height` pixels tall.
int centredTextTop(int height, int pixelSize);

// Where the pixel's four bytes start in the image.
std::size_t pixelOffset(const ItemImage& image, int x, int y);

// Sets the rectangle's pixels to the colour, within the image.
void fillPixels(ItemImage& image, int x, int y, int width, int height, Rgba colour);

}  // namespace vell::sim
