#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Platform/XPC/XPCMessage.h"

#include <cstdint>
#include <vector>

namespace vell::Corvin {

// The pixels of one captured window: `height` rows of `bytesPerRow` bytes (at least 4 × `width`), each pixel
// blue, green, red, alpha in memory with premultiplied alpha. Coded as a keyed container with "windowID",
// "width", "height", "bytesPerRow", "scale" and "pixels" (bytes), all required.
struct Frame {
    // The bitmap layout of every frame on both sides: 32-bit little-endian byte order (0x2000) with
    // premultiplied alpha stored first (2).
    static constexpr std::uint32_t bitmapInfo = 8194;

    WindowID windowID = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bytesPerRow = 0;
    double scale = 0;
    std::vector<std::uint8_t> pixels;

    // Field by field; a scale that is not a number equals nothing, pixels compare byte by byte.
    bool operator==(const Frame&) const = default;
};

void to_json(XPCMessage& json, const Frame& frame);
// Throws MessageDecodingError.
void from_json(const XPCMessage& json, Frame& frame);

}  // namespace vell::Corvin
