/*
 * Makes colours, relabels them for device RGB, replaces their alpha and hashes them. `create`
 * checks the component count against the space's model, but the struct can also be filled in
 * directly, so the conversions check the sizes they index by.
 */
#include "Platform/Graphics/CGColor.h"

#include <functional>
#include <utility>

namespace vell {

std::optional<CGColor> CGColor::create(ColorSpace space, std::vector<double> components) {
    if (components.size() != componentCount(modelOf(space)) + 1) return std::nullopt;
    return CGColor{space, std::move(components)};
}

std::optional<CGColor> CGColor::convertedToDeviceRGB() const {
    if (modelOf(space) == ColorSpaceModel::monochrome) {
        if (components.size() != 2) return std::nullopt;
        return CGColor{ColorSpace::deviceRGB, {components[0], components[0], components[0], components[1]}};
    }
    if (components.size() != 4) return std::nullopt;
    // An RGB-model colour keeps its four numbers and changes only its label.
    return CGColor{ColorSpace::deviceRGB, components};
}

std::optional<CGColor> CGColor::copyWithAlpha(double alpha) const {
    if (components.empty()) return std::nullopt;
    CGColor copy = *this;
    copy.components.back() = alpha;
    return copy;
}

void hashInto(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// 0.0 == -0.0 holds, so equal colours may differ in that sign; both are hashed as 0.0 to keep
// equal colours on equal hashes.
void hashNumberInto(std::size_t& seed, double value) { hashInto(seed, std::hash<double>{}(value == 0 ? 0.0 : value)); }

std::size_t hashOf(const CGColor& color) {
    std::size_t seed = static_cast<std::size_t>(color.space);
    for (const double component : color.components) hashNumberInto(seed, component);
    return seed;
}

}  // namespace vell
