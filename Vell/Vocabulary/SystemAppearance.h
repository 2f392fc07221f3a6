#pragma once

#include <optional>
#include <string_view>

namespace vell {

// Light or dark, as an appearance's name tells it.
enum class SystemAppearance { light, dark };

// The appearance of that name: the system's named appearances (their high-contrast and vibrant forms included)
// by name, any other by what its name mentions, and light when it mentions neither.
SystemAppearance systemAppearance(std::string_view appearanceName);

// What a name mentions, in any case: "dark" gives dark; else "light" or "aqua" gives light; else none.
std::optional<SystemAppearance> systemAppearanceFromName(std::string_view appearanceName);

}  // namespace vell
