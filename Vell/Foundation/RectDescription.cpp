/*
 * Formats points and rectangles as text for logs; the optional overload hands a present value to
 * the plain rectangle one.
 */
#include "Vell/Foundation/RectDescription.h"

#include <fmt/format.h>

namespace vell {

std::string describe(const Point& point) { return fmt::format("({}, {})", point.x, point.y); }

std::string describe(const Rect& rect) {
    return fmt::format("({}, {}, {}, {})", rect.minX(), rect.minY(), rect.width(), rect.height());
}

std::string describe(const std::optional<Rect>& rect) { return rect ? describe(*rect) : "nil"; }

}  // namespace vell
