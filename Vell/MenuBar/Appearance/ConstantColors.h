#pragma once

#include "Platform/Graphics/CGColor.h"

namespace vell {

// The graphics system's constant black: opaque, in the grey colour space (so it differs from black in sRGB).
inline CGColor constantBlackColor() { return CGColor{ColorSpace::deviceGray, {0, 1}}; }

}  // namespace vell
