#pragma once

#include "Platform/Geometry/Geometry.h"

#include <optional>

namespace vell {

// How the About pane's 180-point icon leans toward the pointer over it: degrees about the horizontal and the
// vertical axis through its centre, and its shadow.
struct AboutIconTilt {
    double degreesAboutHorizontal = 0;
    double degreesAboutVertical = 0;
    double shadowOpacity = 0.08;
    double shadowRadius = 6;
    Point shadowOffset{0, 0};

    bool operator==(const AboutIconTilt&) const = default;
};

// For the pointer at `hover` in the icon's own points, or none when it is not over the icon: tilted and lifted
// toward it, or at rest (and always at rest while the person reduces motion).
AboutIconTilt aboutIconTilt(std::optional<Point> hover, bool reduceMotion);

}  // namespace vell
