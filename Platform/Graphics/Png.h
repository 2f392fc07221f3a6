#pragma once

#include "Platform/Graphics/CGImage.h"

#include <filesystem>

namespace vell {

// Writes any image as an 8-bit RGBA PNG (colours un-premultiplied). Throws std::runtime_error.
void writePng(const std::filesystem::path& file, const CGImage& image);

// Reads a PNG of any colour type as an sRGB image, alpha last and premultiplied, 32-bit big-endian. Throws
// std::runtime_error when the file cannot be read or is not a PNG.
ImageRef readPng(const std::filesystem::path& file);

}  // namespace vell
