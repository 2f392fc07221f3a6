#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Graphics/CGImage.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace vell {

// The PNG bytes of any image, 8-bit RGBA (colours un-premultiplied). With `pointSize`, the PNG's resolution (its
// pHYs) says that size at 72 points per inch, as image readers size a picture. Throws std::runtime_error, also
// for a point size that is not finite and above 0.
std::vector<std::uint8_t> encodePng(const CGImage& image, std::optional<Size> pointSize = std::nullopt);

// Writes any image as an 8-bit RGBA PNG (colours un-premultiplied), compressed for speed rather than size: a picture
// to look at. Throws std::runtime_error.
void writePng(const std::filesystem::path& file, const CGImage& image);

// Writes rows of straight (not premultiplied) RGBA bytes, top row first, as a PNG compressed as writePng does.
// Throws std::runtime_error.
void writeRGBAPng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba);

// What a PNG from outside may be: checked before its pixels are decoded, so that no file makes the reader
// allocate more than the caller accepts.
struct PngLimits {
    std::uint32_t maxSide = std::numeric_limits<std::int32_t>::max();
    std::size_t maxDecodedBytes = std::numeric_limits<std::size_t>::max();  // of its RGBA pixels
};

struct DecodedPng {
    ImageRef image;
    // Its pixel size at the resolution it records, rounded to whole dots per inch, at 72 points per inch; its
    // pixel size when it records none (or in no unit), and 0 along an axis it records 0 pixels per metre for.
    Size pointSize;
};

// Decodes PNG bytes of any colour type as an sRGB image, alpha last and premultiplied, 32-bit big-endian.
// Throws std::runtime_error for bytes that are no PNG or a PNG outside the limits.
DecodedPng decodePng(std::span<const std::uint8_t> bytes, const PngLimits& limits = {});

// Reads a PNG file as decodePng does. Throws std::runtime_error when the file cannot be read or is not a PNG.
ImageRef readPng(const std::filesystem::path& file);

}  // namespace vell
