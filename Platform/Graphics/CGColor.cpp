#include "Platform/Graphics/CGColor.h"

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
    return CGColor{ColorSpace::deviceRGB, components};
}

}  // namespace vell
