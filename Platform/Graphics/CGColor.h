#pragma once

#include "Platform/Graphics/ColorSpace.h"

#include <cstddef>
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
    // The same colour with another alpha; none for a colour without components.
    std::optional<CGColor> copyWithAlpha(double alpha) const;

    bool operator==(const CGColor&) const = default;
};

// A hash that agrees with ==: of the space and each component, with -0 and +0 alike.
std::size_t hashOf(const CGColor& color);
// Mixes `value` into `seed`, -0 and +0 alike, for the hashes of values that hold numbers.
void hashNumberInto(std::size_t& seed, double value);
void hashInto(std::size_t& seed, std::size_t value);

}  // namespace vell

template <>
struct std::hash<vell::CGColor> {
    std::size_t operator()(const vell::CGColor& color) const { return vell::hashOf(color); }
};
