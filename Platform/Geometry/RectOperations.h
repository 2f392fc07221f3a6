#pragma once

#include "Platform/Geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vell {

// The null rectangle of the system's geometry (CGRectNull): where unions start, what an intersection of
// rectangles that do not meet gives, and, as bounds of a window-list image, "fit the windows".
inline constexpr Rect kNullRect =
    makeRect(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0);

inline bool isNull(const Rect& rect) { return std::isinf(rect.minX()) || std::isinf(rect.minY()); }

inline bool isEmpty(const Rect& rect) { return isNull(rect) || rect.width() <= 0 || rect.height() <= 0; }

// The smallest rectangle holding both; the null rectangle adds nothing.
inline Rect unionOf(const Rect& first, const Rect& second) {
    if (isNull(first)) return second;
    if (isNull(second)) return first;
    const double minX = std::min(first.minX(), second.minX());
    const double minY = std::min(first.minY(), second.minY());
    return makeRect(minX, minY, std::max(first.maxX(), second.maxX()) - minX,
                    std::max(first.maxY(), second.maxY()) - minY);
}

// The part both share; the null rectangle when they do not meet.
inline Rect intersectionOf(const Rect& first, const Rect& second) {
    if (isNull(first) || isNull(second)) return kNullRect;
    const double minX = std::max(first.minX(), second.minX());
    const double minY = std::max(first.minY(), second.minY());
    const double maxX = std::min(first.maxX(), second.maxX());
    const double maxY = std::min(first.maxY(), second.maxY());
    if (maxX < minX || maxY < minY) return kNullRect;
    return makeRect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace vell
