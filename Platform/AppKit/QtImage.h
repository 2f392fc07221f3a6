#pragma once

#include "Platform/Graphics/CGImage.h"

#include <QImage>

namespace vell {

// A bitmap as Qt draws it: its pixels, premultiplied, at their own size.
QImage qImageOf(const CGImage& bitmap);

}  // namespace vell
