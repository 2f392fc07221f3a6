/*
 * Measures how far apart points lie and formats geometry for the log, a rectangle as its minimum
 * corner and size, not as two corners.
 */
#include "Pellis/WindowGeometry.h"

#include "Shared/Diagnostics/DoubleDescription.h"

#include <cmath>

namespace vell::Pellis {

// From (0, 0) to (3, 4) is 5.
double distance(Point from, Point to) { return std::hypot(to.x - from.x, to.y - from.y); }

std::string describe(const Rect& rect) {
    return "(" + doubleDescription(rect.minX()) + ", " + doubleDescription(rect.minY()) + ", " +
           doubleDescription(rect.width()) + ", " + doubleDescription(rect.height()) + ")";
}

std::string describe(Point point) {
    return "(" + doubleDescription(point.x) + ", " + doubleDescription(point.y) + ")";
}

}  // namespace vell::Pellis
