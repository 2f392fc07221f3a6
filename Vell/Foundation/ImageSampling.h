#pragma once

#include "Platform/Graphics/CGColor.h"
#include "Platform/Graphics/CGImage.h"
#include "Vell/Foundation/WallpaperPalette.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vell {

// Colour samplers of an image: it is drawn, scaled, into a small bitmap in the 32-bit little-endian
// premultiplied-first layout, whose pixels read as numbers have alpha in bits 24-31, red 16-23, green 8-15
// and blue 0-7. Colours are used as stored, premultiplied. A pixel takes part when its alpha is at least the
// threshold on the 0-255 scale: 0 for a threshold of 0 or less, else the ceiling of min(threshold, 1) × 255.

// The whole image drawn into a bitmap of the target size; none for a size of 0 or less or when no bitmap can
// be made.
std::optional<std::vector<std::uint32_t>> samplePixels(const CGImage& image, int width, int height, ColorSpace space);

// The mean colour of the pixels that take part, sampled at no more than 10 × 10; alpha 1 when `opaque`. In the
// given colour space when it is an RGB one, else the image's when that is, else Display P3. None when no
// pixel takes part or the image cannot be sampled.
std::optional<CGColor> averageColor(const CGImage& image, std::optional<ColorSpace> space, bool opaque,
                                    double alphaThreshold);

// The palette of the pixels that take part, sampled at no more than 48 × 48 (each side on its own), with
// swatches at least 0.25 apart.
WallpaperPalette wallpaperPalette(const CGImage& image, int maxSwatches, double alphaThreshold);

}  // namespace vell
