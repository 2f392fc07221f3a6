/*
 * An appearance name is first compared exactly, case included, with two fixed tables, dark before
 * light. A name in neither table is lowercased and searched for "dark", so every input gets an
 * answer and none is an error.
 */
#include "Vell/Automation/SystemAppearance.h"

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
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which bytes above 127 would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return lower;
}

}  // namespace

// "MyDarkTheme" is in neither table, becomes "mydarktheme" and gives dark; an empty name gives
// light.
SystemAppearance systemAppearance(std::string_view appearanceName) {
    if (isAmong(appearanceName, kDarkNames)) return SystemAppearance::dark;
    if (isAmong(appearanceName, kLightNames)) return SystemAppearance::light;
    // "light" and "aqua" would give light too, as does everything else.
    return lowercased(appearanceName).find("dark") != std::string::npos ? SystemAppearance::dark
                                                                        : SystemAppearance::light;
}

}  // namespace vell
