#pragma once

#include "Platform/Geometry/Geometry.h"

#include <vector>

namespace vell {

// A closed shape for filling: one or more outlines, curves flattened to short lines, in drawing coordinates.
// Overlapping outlines fill by the non-zero winding rule.
class NSBezierPath {
public:
    static NSBezierPath rect(Rect rect);
    static NSBezierPath roundedRect(Rect rect, double xRadius, double yRadius);
    static NSBezierPath oval(Rect rect);

    // The smallest rectangle holding every outline.
    Rect bounds() const;
    bool contains(Point point) const;

private:
    using Outline = std::vector<Point>;
    std::vector<Outline> outlines_;
};

}  // namespace vell
