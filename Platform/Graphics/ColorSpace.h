#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vell {

// The colour spaces the system names; the extended ones take components outside 0 to 1. Colour values are never
// converted between the RGB spaces: the simulated Mac has one kind of screen, so they differ only in name and model.
enum class ColorSpace { deviceGray, deviceRGB, sRGB, displayP3, extendedSRGB, extendedLinearSRGB, extendedDisplayP3 };

enum class ColorSpaceModel { monochrome, rgb };

constexpr ColorSpaceModel modelOf(ColorSpace space) {
    return space == ColorSpace::deviceGray ? ColorSpaceModel::monochrome : ColorSpaceModel::rgb;
}

constexpr bool hasRGBModel(std::optional<ColorSpace> space) { return space && modelOf(*space) == ColorSpaceModel::rgb; }

// The number of colour components of the model, alpha not counted.
constexpr std::size_t componentCount(ColorSpaceModel model) { return model == ColorSpaceModel::monochrome ? 1 : 3; }

// The ICC profile of a colour space, as stored colours carry it. The simulated Mac's profiles are not a real
// Mac's: each is its space's profile name in UTF-8 ("Device Gray", "Device RGB", "sRGB IEC61966-2.1",
// "Display P3", "Extended sRGB", "Extended Linear sRGB", "Extended Display P3").
std::vector<std::uint8_t> iccProfileData(ColorSpace space);
// The colour space of an ICC profile; none for bytes that are no profile of this platform's.
std::optional<ColorSpace> colorSpaceWithICCProfile(const std::vector<std::uint8_t>& profile);

}  // namespace vell
