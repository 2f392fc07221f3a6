#pragma once

#include <cstdint>
#include <span>

namespace vell {

// What an application drew in one of its windows, as the window server keeps it for the window: rows top first,
// four bytes a pixel (red, green, blue, alpha, not premultiplied), `scale` pixels a point. The bytes stay the
// caller's; the window server reads them during the call.
struct WindowBackingImage {
    int width = 0;
    int height = 0;
    double scale = 1;
    std::span<const std::uint8_t> rgba;
};

// The longest side of a backing image the window server takes, in pixels.
inline constexpr int kLargestBackingImageSide = 16384;

}  // namespace vell
