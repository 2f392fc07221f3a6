#pragma once

#include "Platform/Graphics/CGImage.h"

#include <cstdint>
#include <optional>

namespace vell {

// Fingerprints of a captured image that tell when an item's picture changed. Both are stored in settings, so
// their bit layout is part of the stored format. Main thread only.

// A perceptual hash that survives small changes of scale and colour: the image reduced to 8 × 8 grey values,
// bit i (least significant first, rows from the top) set where value i is at least their mean. None when
// the drawing surface cannot be made.
std::optional<std::uint64_t> averageImageHash(const CGImage& image);

// A hash that changes with any pixel: 64-bit FNV-1a over the width and height (each as 8 little-endian bytes)
// and then the image redrawn as premultiplied RGBA bytes. None for an image without pixels, one too large to
// address, or when the drawing surface cannot be made.
std::optional<std::uint64_t> exactImageHash(const CGImage& image);

}  // namespace vell
