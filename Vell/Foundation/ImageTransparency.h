#pragma once

#include "Platform/Graphics/CGImage.h"

namespace vell {

// True when no alpha value of the image exceeds `maxAlpha` (0 to 1) × 255: always for an image without
// pixels, never for a threshold of 1 or more or a 32-bit image without alpha. Reads the image's own bytes
// when its layout allows, and its alpha mask otherwise.
bool isTransparent(const ImageRef& image, double maxAlpha);

}  // namespace vell
