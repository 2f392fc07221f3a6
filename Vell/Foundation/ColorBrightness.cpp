/*
 * Reduces a colour to one weighted brightness; the weights add up to 1000, so white (1, 1, 1)
 * gives 1.
 */
#include "Vell/Foundation/ColorBrightness.h"

namespace vell {

std::optional<double> brightness(const CGColor& color) {
    const auto rgb = color.convertedToDeviceRGB();
    if (!rgb || rgb->components.size() < 3) return std::nullopt;
    const auto& component = rgb->components;
    return (299 * component[0] + 587 * component[1] + 114 * component[2]) / 1000;
}

}  // namespace vell
