/*
 * Reduces a window to values that can be compared exactly, with its geometry as whole eighths of a
 * point: a height of 10.06 becomes 80.48 and then 80.
 */
#include "Vell/Items/SourcePIDWindowFingerprint.h"

#include <cmath>

namespace vell {

namespace {

constexpr double kUnitsPerPoint = 8;

// Every double in [-2^63, 2^63) converts to a 64-bit integer exactly.
std::optional<std::int64_t> units(double points) {
    const double rounded = std::round(points * kUnitsPerPoint);
    // Casting a value that is not finite or out of range would be undefined behaviour.
    if (!std::isfinite(rounded) || rounded < -0x1p63 || rounded >= 0x1p63) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::optional<SourcePIDWindowFingerprint> SourcePIDWindowFingerprint::forWindow(const WindowInfo& window) {
    // The horizontal position is left out, so a window that only slides sideways keeps its
    // fingerprint.
    const auto minY = units(window.bounds.minY());
    const auto width = units(window.bounds.width());
    const auto height = units(window.bounds.height());
    if (!minY || !width || !height) return std::nullopt;
    return SourcePIDWindowFingerprint{window.title, window.ownerName, window.layer, *minY, *width, *height};
}

}  // namespace vell
