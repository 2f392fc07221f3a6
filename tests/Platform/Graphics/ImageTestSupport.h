#pragma once

#include "Platform/Graphics/CGImage.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vell::test {

// Straight (not premultiplied) colour of one test pixel.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

// An sRGB image in the 32-bit little-endian premultiplied-first layout, rows from the top.
inline ImageRef makeImage(int width, int height, const std::vector<Rgba>& pixels) {
    std::vector<std::uint8_t> bytes;
    for (const Rgba& pixel : pixels) {
        const auto premultiply = [&](std::uint8_t value) {
            return static_cast<std::uint8_t>((value * pixel.alpha + 127) / 255);
        };
        bytes.insert(bytes.end(),
                     {premultiply(pixel.blue), premultiply(pixel.green), premultiply(pixel.red), pixel.alpha});
    }
    const ImageFormat format{
        width, height, 8, 32, static_cast<std::size_t>(width) * 4, ColorSpace::sRGB, kPremultipliedFirst32Little};
    return CGImage::create(format, std::move(bytes));
}

inline ImageRef solidImage(int width, int height, Rgba colour) {
    return makeImage(width, height, std::vector<Rgba>(static_cast<std::size_t>(width) * height, colour));
}

}  // namespace vell::test
