#pragma once

#include "Simulator/Model/ItemImage.h"

#include <filesystem>

namespace vell::sim {

// Writes the image as an 8-bit RGBA PNG. Throws std::runtime_error.
void writePng(const std::filesystem::path& file, const ItemImage& image);

}  // namespace vell::sim
