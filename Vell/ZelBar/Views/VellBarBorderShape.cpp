/*
 * Builds the bar's outline as a painter path: the rectangle is inset, the radius cut to fit, and
 * each rounded corner drawn as one cubic. For an open top with rounded lower corners the closed
 * outline is made first, then taken apart into segments, and all but the top one are drawn again
 * backwards. Without a radius the three sides are drawn directly, in the same direction.
 */
#include "Vell/ZelBar/Views/VellBarBorderShape.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vell {

namespace {

constexpr double kCircularControl = 0.5522847498;
constexpr double kContinuousExtent = 1.528;
constexpr double kContinuousControl = 0.1778;
constexpr double kTopEdgeTolerance = 0.5;

struct BorderCornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;
};

// One corner: from the end of the side before it, round the corner point, to the start of the side after it.
// `towardsBefore` and `towardsAfter` are unit vectors from the corner along the two sides.
struct BorderCorner {
    QPointF vertex;
    QPointF towardsBefore;
    QPointF towardsAfter;
    double radius = 0;
};

// How far along each side the corner reaches. A continuous corner of radius 10 takes 15.28, or
// half the shorter side if that is less, so two corners on one side cannot overlap. A circular one
// needs no such limit here, as `path()` has already held the radius to half the shorter side.
double cornerExtent(double radius, VellBarBorderShape::CornerStyle style, double shorterSide) {
    if (style == VellBarBorderShape::CornerStyle::circular) return radius;
    return std::min(radius * kContinuousExtent, shorterSide / 2);
}

double controlDistance(double extent, VellBarBorderShape::CornerStyle style) {
    // From the corner point: a circular corner's controls lie (1 − 0.5523) × radius from it.
    if (style == VellBarBorderShape::CornerStyle::circular) return extent * (1 - kCircularControl);
    // For an extent of 15.28 both controls lie about 2.72 from the corner point.
    return extent * kContinuousControl;
}

// The rounded rectangle drawn clockwise on screen from the top edge's start, closed.
QPainterPath roundedBorderRect(const QRectF& rect, const BorderCornerRadii& radii,
                               VellBarBorderShape::CornerStyle style) {
    const double shorterSide = std::min(rect.width(), rect.height());
    const BorderCorner corners[4] = {
        {rect.topRight(), {-1, 0}, {0, 1}, radii.topRight},
        {rect.bottomRight(), {0, -1}, {-1, 0}, radii.bottomRight},
        {rect.bottomLeft(), {1, 0}, {0, -1}, radii.bottomLeft},
        {rect.topLeft(), {0, 1}, {1, 0}, radii.topLeft},
    };
    QPainterPath path;
    // The start is where the top-left corner, last in the list, ends, so the outline comes back to
    // it.
    path.moveTo(rect.left() + cornerExtent(radii.topLeft, style, shorterSide), rect.top());
    for (const BorderCorner& corner : corners) {
        const double extent = corner.radius > 0 ? cornerExtent(corner.radius, style, shorterSide) : 0;
        path.lineTo(corner.vertex + corner.towardsBefore * extent);
        // A square corner is finished by the line to its vertex.
        if (extent <= 0) continue;
        const double control = controlDistance(extent, style);
        path.cubicTo(corner.vertex + corner.towardsBefore * control, corner.vertex + corner.towardsAfter * control,
                     corner.vertex + corner.towardsAfter * extent);
    }
    path.closeSubpath();
    return path;
}

QPainterPath openBorderWithoutTop(const QRectF& rect) {
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.bottomLeft());
    path.lineTo(rect.bottomRight());
    path.lineTo(rect.topRight());
    return path;
}

// The last test asks for some width, so that a tiny piece beside a top corner is not taken for the
// edge.
bool liesOnTopEdge(const VellBarBorderShape::Segment& segment, const QRectF& rect) {
    return std::abs(segment.from.y() - rect.top()) < kTopEdgeTolerance &&
           std::abs(segment.to.y() - rect.top()) < kTopEdgeTolerance &&
           std::abs(segment.to.x() - segment.from.x()) > kTopEdgeTolerance;
}

// The segments of `path` in order. Qt ends a subpath only by moving on: a closed one has already come back to
// its start with a line, so there is no closing element to turn into one.
std::vector<VellBarBorderShape::Segment> outlineSegments(const QPainterPath& path) {
    std::vector<VellBarBorderShape::Segment> found;
    QPointF current;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        const QPointF point(element.x, element.y);
        switch (element.type) {
            case QPainterPath::MoveToElement:
                current = point;
                break;
            case QPainterPath::LineToElement:
                found.push_back({current, point, VellBarBorderShape::Line{}});
                current = point;
                break;
            // Qt stores a cubic as three elements: the first control here, then the second control
            // and the end. The two are read ahead and skipped, which is why the data case below
            // has nothing to do.
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element second = path.elementAt(index + 1);
                const QPainterPath::Element end = path.elementAt(index + 2);
                const QPointF to(end.x, end.y);
                found.push_back({current, to, VellBarBorderShape::Cubic{point, QPointF(second.x, second.y)}});
                current = to;
                index += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    return found;
}

}  // namespace

QPainterPath VellBarBorderShape::path(const QRectF& rect) const {
    const QRectF inner = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    // A rectangle 24 high with a corner radius of 12 and an inset of 1 leaves 22 of height and a
    // radius of 11. An inset beyond the radius gives square corners, not a negative radius.
    const double radius =
        std::min(std::max(cornerRadius - insetAmount, 0.0), std::min(inner.width(), inner.height()) / 2);
    if (!omitTopEdge) return roundedBorderRect(inner, {radius, radius, radius, radius}, cornerStyle);
    if (radius <= 0) return openBorderWithoutTop(inner);
    // The upper corners are square here, so the top is one straight segment from side to side and
    // dropping it opens the whole edge.
    return pathWithoutTopEdge(roundedBorderRect(inner, {0, 0, radius, radius}, cornerStyle), inner);
}

VellBarBorderShape VellBarBorderShape::inset(double amount) const {
    VellBarBorderShape copy = *this;
    copy.insetAmount += amount;
    return copy;
}

QPainterPath VellBarBorderShape::pathWithoutTopEdge(const QPainterPath& path, const QRectF& rect) {
    const std::vector<Segment> all = outlineSegments(path);
    const auto top = std::find_if(all.begin(), all.end(),
                                  [&](const Segment& segment) { return liesOnTopEdge(segment, rect); });
    if (top == all.end()) return path;
    // The outline is a ring, so the pieces after the top edge come first and those before it
    // follow: `rest` runs from the top edge's end round to its start.
    std::vector<Segment> rest(std::next(top), all.end());
    rest.insert(rest.end(), all.begin(), top);
    if (rest.empty()) return QPainterPath();

    QPainterPath opened;
    opened.moveTo(rest.back().to);
    // Drawn backwards, each piece ends at its `from`, and a cubic's two controls change places
    // with it; left in their old order they would bend the curve differently.
    for (auto segment = rest.rbegin(); segment != rest.rend(); ++segment) {
        if (const auto* cubic = std::get_if<Cubic>(&segment->kind)) {
            opened.cubicTo(cubic->control2, cubic->control1, segment->from);
        } else {
            opened.lineTo(segment->from);
        }
    }
    return opened;
}

}  // namespace vell
