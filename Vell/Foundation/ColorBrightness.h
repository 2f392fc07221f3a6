#pragma once

#include "Platform/Graphics/CGColor.h"

#include <optional>

namespace vell {

// The perceived brightness of a colour, (299 R + 587 G + 114 B) / 1000 of its device-RGB components; none
// when it cannot be turned into device RGB.
std::optional<double> brightness(const CGColor& color);

}  // namespace vell
