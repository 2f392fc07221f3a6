/*
 * Classes an appearance name as light or dark in two steps: an exact, case-sensitive lookup in two
 * tables, then a search for telling words that ignores case. The second step can also be called
 * alone and may answer none, which the full lookup turns into light.
 */
#include "Vell/Vocabulary/SystemAppearance.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace vell {

namespace {

constexpr std::array<std::string_view, 4> kDarkNames = {
    "NSAppearanceNameDarkAqua",
    "NSAppearanceNameVibrantDark",
    "NSAppearanceNameAccessibilityHighContrastDarkAqua",
    "NSAppearanceNameAccessibilityHighContrastVibrantDark",
};

constexpr std::array<std::string_view, 4> kLightNames = {
    "NSAppearanceNameAqua",
    "NSAppearanceNameVibrantLight",
    "NSAppearanceNameAccessibilityHighContrastAqua",
    "NSAppearanceNameAccessibilityHighContrastVibrantLight",
};

template <std::size_t N>
bool isAmong(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string lowercased(std::string_view text) {
    std::string lower(text);
    // `std::tolower` is undefined for most negative values, which a plain `char` can hold, hence
    // the unsigned parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return lower;
}

}  // namespace

SystemAppearance systemAppearance(std::string_view appearanceName) {
    if (isAmong(appearanceName, kDarkNames)) return SystemAppearance::dark;
    if (isAmong(appearanceName, kLightNames)) return SystemAppearance::light;
    // Reached by names in neither table: "Graphite" contains no telling word and ends as light.
    return systemAppearanceFromName(appearanceName).value_or(SystemAppearance::light);
}

std::optional<SystemAppearance> systemAppearanceFromName(std::string_view appearanceName) {
    const std::string lower = lowercased(appearanceName);
    // Must come before the light test: "darkaqua" also contains "aqua" and would otherwise come
    // out light.
    if (lower.find("dark") != std::string::npos) return SystemAppearance::dark;
    if (lower.find("light") != std::string::npos || lower.find("aqua") != std::string::npos) {
        return SystemAppearance::light;
    }
    return std::nullopt;
}

}  // namespace vell
