#pragma once

#include "Platform/Graphics/CGImage.h"

namespace vell {

// The image drawn at full size into a new plain bitmap of its own format, or of 8-bit device RGB with
// premultiplied alpha last when its format has no colour space or cannot be drawn into; the image itself when
// neither works.
ImageRef redrawnInBitmap(const ImageRef& image);

}  // namespace vell
