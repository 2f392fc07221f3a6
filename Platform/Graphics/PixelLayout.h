#pragma once

#include "Platform/Graphics/BitmapInfo.h"
#include "Platform/Graphics/ColorSpace.h"

#include <cstdint>
#include <optional>

namespace vell {

// One pixel as drawing works with it: premultiplied red, green, blue and alpha on the 0 to 255 scale.
struct Pixel {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};

// How one pixel of a supported bitmap format sits in memory: 32-bit colour with or without alpha (any alpha
// position and byte order), 8-bit grey without alpha, and 8-bit alpha only.
class PixelLayout {
public:
    // The layout of the format, or none when it is not one of the supported ones.
    static std::optional<PixelLayout> of(int bitsPerComponent, int bitsPerPixel, BitmapInfo info,
                                         std::optional<ColorSpace> space);

    int bytesPerPixel() const { return bytesPerPixel_; }
    // The offset of the alpha byte within a pixel, or none when the format keeps no alpha.
    std::optional<int> alphaOffset() const;

    Pixel read(const std::uint8_t* pixel) const;
    void write(std::uint8_t* pixel, const Pixel& value) const;

private:
    enum class Kind { colour, grey, alphaOnly };

    Kind kind_ = Kind::colour;
    int bytesPerPixel_ = 4;
    int red_ = 0;
    int green_ = 1;
    int blue_ = 2;
    int alpha_ = -1;  // -1: no alpha byte (none, or skipped)
    bool premultiplied_ = true;
};

}  // namespace vell
