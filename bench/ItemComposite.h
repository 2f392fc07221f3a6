/*
 * Builds one opaque bitmap, 2000 by 74 pixels or 592,000 bytes, with the same contents on each
 * call, so that benchmarks can share a picture and its measures.
 */
#pragma once

#include "Platform/Graphics/CGImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vell::bench {

// The default scenario's composite at scale 2: 25 item windows of 40 points side by side, 37 points high.
constexpr int kCompositeWindows = 25;
constexpr int kCompositeWindowWidth = 80;
constexpr int kCompositeHeight = 74;

inline ImageRef compositeOfItems() {
    const int width = kCompositeWindows * kCompositeWindowWidth;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * kCompositeHeight * 4);
    for (std::size_t index = 0; index < bytes.size(); ++index) bytes[index] = static_cast<std::uint8_t>(index * 7);
    // In this little-endian, alpha-first format alpha is the fourth byte of a pixel; at 255, any
    // colour bytes are valid premultiplied values.
    for (std::size_t alpha = 3; alpha < bytes.size(); alpha += 4) bytes[alpha] = 255;
    const ImageFormat format{width, kCompositeHeight, 8, 32, static_cast<std::size_t>(width) * 4, ColorSpace::sRGB,
                             kPremultipliedFirst32Little};
    return CGImage::create(format, std::move(bytes));
}

}  // namespace vell::bench
