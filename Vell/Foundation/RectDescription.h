#pragma once

#include "Platform/Geometry/Geometry.h"

#include <optional>
#include <string>

namespace vell {

// A point as log messages print it: "(x, y)".
std::string describe(const Point& point);
// A rectangle as log messages print it: "(x, y, width, height)".
std::string describe(const Rect& rect);
// An optional rectangle as log messages print it: the rectangle, or "nil".
std::string describe(const std::optional<Rect>& rect);

}  // namespace vell
