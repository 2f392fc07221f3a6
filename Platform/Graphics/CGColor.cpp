#include "Platform/Graphics/CGColor.h"

namespace vell {

std::optional<CGColor> CGColor::convertedToDeviceRGB() const {
    if (modelOf(space) == ColorSpaceModel::monochrome) {
        if (components.size() != 2) return std::nullopt;
        return CGColor{ColorSpace::deviceRGB, {components[0], components[0], components[0], components[1]}};
    }
    if (components.size() != 4) return std::nullopt;
    return CGColor{ColorSpace::deviceRGB, components};
}

}  // namespace vell
