#pragma once

#include "Platform/Graphics/CGImage.h"

#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <string_view>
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

// The PNG with another horizontal resolution in its pHYs chunk (found by its name) and the chunk's checksum
// made again; unchanged without one.
inline std::vector<std::uint8_t> withHorizontalResolution(std::vector<std::uint8_t> png,
                                                          std::uint32_t pixelsPerMetre) {
    const std::string_view name = "pHYs";
    const auto chunk = std::search(png.begin(), png.end(), name.begin(), name.end());
    if (chunk == png.end()) return png;
    const auto data = chunk + 4;
    for (int byte = 0; byte < 4; ++byte) data[byte] = static_cast<std::uint8_t>(pixelsPerMetre >> (24 - 8 * byte));
    std::uint32_t crc = 0xFFFFFFFFu;
    for (auto at = chunk; at != data + 9; ++at) {
        crc ^= *at;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int byte = 0; byte < 4; ++byte) data[9 + byte] = static_cast<std::uint8_t>(crc >> (24 - 8 * byte));
    return png;
}

}  // namespace vell::test
