#pragma once

#include "Platform/Geometry/Geometry.h"

#include <cstdint>
#include <vector>

namespace vell::sim {

// Pixels of an image: rows top first, four bytes per pixel (red, green, blue, alpha, not premultiplied).
struct ItemImage {
    int width = 0;
    int height = 0;
    double scale = 2;
    std::vector<std::uint8_t> rgba;
    bool isTemplate = false;

    Size pointSize() const { return {width / scale, height / scale}; }
    bool operator==(const ItemImage&) const = default;
};

}  // namespace vell::sim
