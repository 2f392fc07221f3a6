#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace vell {

// How the Zel bar arranges its items; stored by its raw value. A case is its own identity in lists.
enum class ZelBarLayout : int {
    horizontal = 0,
    vertical = 1,
    grid = 2,
};

namespace detail {
inline constexpr std::array<std::string_view, 3> kZelBarLayoutNames = {"horizontal", "vertical", "grid"};
inline constexpr std::array<std::string_view, 3> kZelBarLayoutDigits = {"0", "1", "2"};
}  // namespace detail

// Every layout, in raw-value order.
inline constexpr std::array<ZelBarLayout, 3> kAllZelBarLayouts = {ZelBarLayout::horizontal, ZelBarLayout::vertical,
                                                                  ZelBarLayout::grid};

// The case with this raw value; none for any other integer.
constexpr std::optional<ZelBarLayout> zelBarLayout(long long rawValue) {
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<ZelBarLayout>(rawValue);
}

// The layout a settings URL names, by its case name or its decimal raw value, compared exactly; none for any
// other text.
constexpr std::optional<ZelBarLayout> zelBarLayout(std::string_view uriValue) {
    for (std::size_t index = 0; index < kAllZelBarLayouts.size(); ++index) {
        if (uriValue == detail::kZelBarLayoutNames[index] || uriValue == detail::kZelBarLayoutDigits[index]) {
            return kAllZelBarLayouts[index];
        }
    }
    return std::nullopt;
}

// The case's name, as the settings URL scheme writes it.
constexpr std::string_view caseName(ZelBarLayout layout) {
    return detail::kZelBarLayoutNames[static_cast<std::size_t>(layout)];
}

// Coded as the bare raw value; decoding anything else throws nlohmann::json::type_error.
void to_json(nlohmann::json& json, ZelBarLayout layout);
void from_json(const nlohmann::json& json, ZelBarLayout& layout);

}  // namespace vell
