#pragma once

#include "Platform/Graphics/NSImage.h"

#include <memory>

namespace vell {

// The image scaled to fit the box, keeping its aspect ratio: the larger of its width and height ratios to the
// box decides. The new image draws the source on the main thread whenever it is drawn, and stays a template
// when the source is one. An image that cannot be scaled (no size, or a box without one) comes back as it is.
std::shared_ptr<const NSImage> resized(const std::shared_ptr<const NSImage>& image, Size box);

}  // namespace vell
