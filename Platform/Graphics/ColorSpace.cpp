/*
 * Turns colour spaces into profile bytes and back through one table, searched from either side.
 * The bytes are the name's characters with no terminator.
 */
#include "Platform/Graphics/ColorSpace.h"

#include <array>
#include <string_view>
#include <utility>

namespace vell {

namespace {

// Each space appears once and no two names are equal, so a space turned into bytes comes back as
// itself. A new space needs an entry here.
constexpr std::array<std::pair<ColorSpace, std::string_view>, 7> kProfileNames = {{
    {ColorSpace::deviceGray, "Device Gray"},
    {ColorSpace::deviceRGB, "Device RGB"},
    {ColorSpace::sRGB, "sRGB IEC61966-2.1"},
    {ColorSpace::displayP3, "Display P3"},
    {ColorSpace::extendedSRGB, "Extended sRGB"},
    {ColorSpace::extendedLinearSRGB, "Extended Linear sRGB"},
    {ColorSpace::extendedDisplayP3, "Extended Display P3"},
}};

}  // namespace

std::vector<std::uint8_t> iccProfileData(ColorSpace space) {
    for (const auto& [named, name] : kProfileNames) {
        if (named == space) return {name.begin(), name.end()};
    }
    return {};
}

std::optional<ColorSpace> colorSpaceWithICCProfile(const std::vector<std::uint8_t>& profile) {
    const std::string_view text(reinterpret_cast<const char*>(profile.data()), profile.size());
    for (const auto& [space, name] : kProfileNames) {
        // The whole text must match, length included: "sRGB" alone finds nothing.
        if (name == text) return space;
    }
    return std::nullopt;
}

}  // namespace vell
