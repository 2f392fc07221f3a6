#pragma once

#include <optional>

namespace vell {

// The colour spaces the system names. Colour values are never converted between the RGB spaces: the simulated
// Mac has one kind of screen, so they differ only in name and model.
enum class ColorSpace { deviceGray, deviceRGB, sRGB, displayP3 };

enum class ColorSpaceModel { monochrome, rgb };

constexpr ColorSpaceModel modelOf(ColorSpace space) {
    return space == ColorSpace::deviceGray ? ColorSpaceModel::monochrome : ColorSpaceModel::rgb;
}

constexpr bool hasRGBModel(std::optional<ColorSpace> space) { return space && modelOf(*space) == ColorSpaceModel::rgb; }

}  // namespace vell
