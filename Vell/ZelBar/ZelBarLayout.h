#pragma once

#include <optional>
#include <string_view>

namespace vell {

// How the Zel bar arranges its items; stored by its raw value.
enum class ZelBarLayout : int {
    horizontal = 0,
    vertical = 1,
    grid = 2,
};

// The case with this raw value; none for any other integer.
constexpr std::optional<ZelBarLayout> zelBarLayout(long long rawValue) {
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<ZelBarLayout>(rawValue);
}

// The layout a settings URL names, by its case name or its decimal raw value, compared exactly; none for any
// other text.
constexpr std::optional<ZelBarLayout> zelBarLayout(std::string_view uriValue) {
    if (uriValue == "horizontal" || uriValue == "0") return ZelBarLayout::horizontal;
    if (uriValue == "vertical" || uriValue == "1") return ZelBarLayout::vertical;
    if (uriValue == "grid" || uriValue == "2") return ZelBarLayout::grid;
    return std::nullopt;
}

}  // namespace vell
