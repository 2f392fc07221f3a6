/*
 * Gives the midpoint of a rectangle as a target for the pointer.
 */
#include "Vell/Foundation/MouseHelpers.h"

#include <algorithm>

namespace vell::MouseHelpers {

std::optional<Point> onScreenCenter(const Rect& rect, std::span<const Rect> displayBounds) {
    if (rect.isEmpty()) return std::nullopt;
    const Point center{rect.midX(), rect.midY()};
    // A rectangle partly off screen passes while its middle is on a display.
    const bool isOnADisplay =
        std::ranges::any_of(displayBounds, [&](const Rect& display) { return display.contains(center); });
    return isOnADisplay ? std::optional(center) : std::nullopt;
}

}  // namespace vell::MouseHelpers
