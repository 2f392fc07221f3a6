#pragma once

#include "Platform/Geometry/Geometry.h"

#include <vector>

namespace vell {

// Which points a path's outlines enclose: those they wind around at all (non-zero), or those inside an odd number
// of them (even-odd).
enum class WindingRule { nonZero, evenOdd };

// A closed shape for filling: one or more outlines, curves flattened to short lines, in drawing coordinates.
// Overlapping outlines fill by the path's winding rule, non-zero unless set otherwise.
class NSBezierPath {
public:
    using Outline = std::vector<Point>;

    static NSBezierPath rect(Rect rect);
    static NSBezierPath roundedRect(Rect rect, double xRadius, double yRadius);
    static NSBezierPath oval(Rect rect);
    // The outlines as given, each closed back to its first point; outlines of fewer than three points are left out.
    static NSBezierPath withOutlines(std::vector<Outline> outlines, WindingRule rule = WindingRule::nonZero);

    const std::vector<Outline>& outlines() const { return outlines_; }
    bool isEmpty() const { return outlines_.empty(); }
    WindingRule windingRule() const { return windingRule_; }
    void setWindingRule(WindingRule rule) { windingRule_ = rule; }

    // The other path's outlines as further ones of this path.
    void append(const NSBezierPath& other);

    // The smallest rectangle holding every outline.
    Rect bounds() const;
    // By the path's own winding rule.
    bool contains(Point point) const;
    bool contains(Point point, WindingRule rule) const;

    bool operator==(const NSBezierPath&) const = default;

private:
    std::vector<Outline> outlines_;
    WindingRule windingRule_ = WindingRule::nonZero;
};

}  // namespace vell
