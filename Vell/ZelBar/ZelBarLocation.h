#pragma once

#include <optional>

namespace vell {

// Where the Zel bar opens; stored by its raw value.
enum class ZelBarLocation : int {
    dynamic = 0,
    mousePointer = 1,
    zelIcon = 2,
    leftAligned = 3,
    rightAligned = 4,
};

// The case with this raw value; none for any other integer.
constexpr std::optional<ZelBarLocation> zelBarLocation(long long rawValue) {
    if (rawValue < 0 || rawValue > 4) return std::nullopt;
    return static_cast<ZelBarLocation>(rawValue);
}

}  // namespace vell
