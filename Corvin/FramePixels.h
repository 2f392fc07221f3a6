#pragma once

#include "Platform/Graphics/CGImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vell::Corvin {

// The pixels of a frame as the application receives them: 8-bit device RGB with premultiplied alpha, each pixel
// blue, green, red, alpha in memory (Frame::bitmapInfo), rows as long as the bitmap chose them.
struct FramePixels {
    std::vector<std::uint8_t> bytes;  // height × bytesPerRow
    std::int64_t bytesPerRow = 0;
};

// The image drawn one to one into a bitmap of that format; none for an empty image, when no bitmap can be made,
// or when the bitmap would need more than 4 MiB.
std::optional<FramePixels> makeFramePixels(const CGImage& image);

// Whether the buffer cannot stand for a frame of that layout (isUsablePixelLayout), or shows nothing: every
// pixel within the width fully transparent. The scan stops at the first visible pixel and never reads the
// padding at the ends of rows.
bool isBlank(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height, std::int64_t bytesPerRow);

}  // namespace vell::Corvin
