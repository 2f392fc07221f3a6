/*
 * Builds shapes as closed polygons and answers bounds and hit tests on them. Rectangles and ovals
 * are both rounded rectangles, with radii of zero or half the size, so one routine makes all
 * three. Curves are flattened on creation, and everything later works on straight edges only.
 */
#include "Platform/Graphics/NSBezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vell {

namespace {

// Line segments per quarter of an ellipse.
constexpr int kQuarterSteps = 16;

// A quarter ellipse around `centre` from `startAngle`, counter-clockwise.
void appendArc(std::vector<Point>& outline, Point centre, double xRadius, double yRadius, double startAngle) {
    // Both ends are included, giving 17 points, so that the straight sides run exactly from one
    // arc's end to the next one's start.
    for (int step = 0; step <= kQuarterSteps; ++step) {
        const double angle = startAngle + step * (std::numbers::pi / 2) / kQuarterSteps;
        outline.push_back({centre.x + xRadius * std::cos(angle), centre.y + yRadius * std::sin(angle)});
    }
}

}  // namespace

NSBezierPath NSBezierPath::rect(Rect rect) { return roundedRect(rect, 0, 0); }

NSBezierPath NSBezierPath::roundedRect(Rect rect, double xRadius, double yRadius) {
    // Larger radii would make opposite corners overlap: a 100 by 40 rectangle with radii of 30
    // gets rx 30 and ry 20. The clamp needs a width and height that are not negative.
    const double rx = std::clamp(xRadius, 0.0, rect.width() / 2);
    const double ry = std::clamp(yRadius, 0.0, rect.height() / 2);
    std::vector<Point> outline;
    // The corners follow counter-clockwise from the bottom right. With zero radii each corner is
    // 17 equal points, whose zero-length edges count for nothing in `contains`.
    appendArc(outline, {rect.maxX() - rx, rect.minY() + ry}, rx, ry, -std::numbers::pi / 2);
    appendArc(outline, {rect.maxX() - rx, rect.maxY() - ry}, rx, ry, 0);
    appendArc(outline, {rect.minX() + rx, rect.maxY() - ry}, rx, ry, std::numbers::pi / 2);
    appendArc(outline, {rect.minX() + rx, rect.minY() + ry}, rx, ry, std::numbers::pi);
    NSBezierPath path;
    path.outlines_.push_back(std::move(outline));
    return path;
}

NSBezierPath NSBezierPath::oval(Rect rect) { return roundedRect(rect, rect.width() / 2, rect.height() / 2); }

NSBezierPath NSBezierPath::withOutlines(std::vector<Outline> outlines, WindingRule rule) {
    NSBezierPath path;
    path.windingRule_ = rule;
    for (Outline& outline : outlines) {
        if (outline.size() >= 3) path.outlines_.push_back(std::move(outline));
    }
    return path;
}

void NSBezierPath::append(const NSBezierPath& other) {
    // Only outlines are taken over; this path's winding rule stays and the other's is ignored.
    outlines_.insert(outlines_.end(), other.outlines_.begin(), other.outlines_.end());
}

Rect NSBezierPath::bounds() const {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Outline& outline : outlines_) {
        for (const Point& point : outline) {
            minX = std::min(minX, point.x);
            minY = std::min(minY, point.y);
            maxX = std::max(maxX, point.x);
            maxY = std::max(maxY, point.y);
        }
    }
    // Without points the infinities are still in place, and the result is an empty rectangle.
    if (minX > maxX) return {};
    return makeRect(minX, minY, maxX - minX, maxY - minY);
}

bool NSBezierPath::contains(Point point) const { return contains(point, windingRule_); }

bool NSBezierPath::contains(Point point, WindingRule rule) const {
    int winding = 0;
    int crossings = 0;
    for (const Outline& outline : outlines_) {
        for (std::size_t index = 0; index < outline.size(); ++index) {
            const Point& from = outline[index];
            const Point& to = outline[(index + 1) % outline.size()];
            // Positive when the point lies left of the edge as seen going from `from` to `to`.
            const double side = (to.x - from.x) * (point.y - from.y) - (point.x - from.x) * (to.y - from.y);
            // Counts edges crossed by a ray to the right. One end of the height range is left out,
            // so a corner shared by two edges is not counted twice and level edges never count.
            if (from.y <= point.y && to.y > point.y && side > 0) {
                ++winding;
                ++crossings;
            } else if (from.y > point.y && to.y <= point.y && side < 0) {
                --winding;
                ++crossings;
            }
        }
    }
    // Inside two nested outlines of the same direction winding and crossings are both 2: filled by
    // non-zero, a hole by even-odd.
    return rule == WindingRule::nonZero ? winding != 0 : crossings % 2 == 1;
}

}  // namespace vell
