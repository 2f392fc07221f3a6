#pragma once

#include "Platform/Graphics/ColorSpace.h"

#include <optional>
#include <vector>

namespace vell {

// A colour: components in its colour space, alpha last (grey and alpha, or red, green, blue and alpha).
struct CGColor {
    ColorSpace space = ColorSpace::deviceRGB;
    std::vector<double> components;

    // The colour of those components in the space; none unless they are the space's components and alpha.
    static std::optional<CGColor> create(ColorSpace space, std::vector<double> components);

    // The colour in device RGB; none when its components do not fit its space.
    std::optional<CGColor> convertedToDeviceRGB() const;

    bool operator==(const CGColor&) const = default;
};

}  // namespace vell
