#pragma once

#include "Platform/Graphics/CGImage.h"

namespace vell {

// One reference to an image, handed through a C interface the way the platform's create functions hand images
// out: whoever receives it owns it and takes it over with adoptImage, exactly once.
struct RetainedImage;
using RetainedImageRef = RetainedImage*;

// Null for a null image.
RetainedImageRef retainImage(ImageRef image);

// The image the reference holds, the reference itself released; null for a null reference.
ImageRef adoptImage(RetainedImageRef image);

}  // namespace vell
