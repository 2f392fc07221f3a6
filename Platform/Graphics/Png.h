#pragma once

#include "Platform/Graphics/CGImage.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace vell {

// Writes any image as an 8-bit RGBA PNG (colours un-premultiplied). Throws std::runtime_error.
void writePng(const std::filesystem::path& file, const CGImage& image);

// Writes rows of straight (not premultiplied) RGBA bytes, top row first, as a PNG. Throws std::runtime_error.
void writeRGBAPng(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgba);

// Reads a PNG of any colour type as an sRGB image, alpha last and premultiplied, 32-bit big-endian. Throws
// std::runtime_error when the file cannot be read or is not a PNG.
ImageRef readPng(const std::filesystem::path& file);

}  // namespace vell
