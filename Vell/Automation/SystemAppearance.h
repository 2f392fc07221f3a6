#pragma once

#include <string_view>

namespace vell {

// Light or dark, as an appearance's name tells it. The system's named appearances (their high-contrast and
// vibrant forms included) are known by name; any other name counts as dark when it mentions "dark", else as
// light.
enum class SystemAppearance { light, dark };

SystemAppearance systemAppearance(std::string_view appearanceName);

}  // namespace vell
