/*
 * Carries outlines into Qt's painter paths and back, so that Qt's boolean union can combine two of
 * them.
 */
#include "Platform/Graphics/QtPath.h"

#include <QPolygonF>

namespace vell {

QPainterPath qPainterPathOf(const NSBezierPath& path) {
    QPainterPath painterPath;
    painterPath.setFillRule(path.windingRule() == WindingRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const NSBezierPath::Outline& outline : path.outlines()) {
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(outline.size()));
        for (const Point& point : outline) polygon << QPointF(point.x, point.y);
        painterPath.addPolygon(polygon);
        // Ends this outline, so the next one starts a subpath of its own.
        painterPath.closeSubpath();
    }
    return painterPath;
}

NSBezierPath bezierPathOf(const QPainterPath& path, WindingRule rule) {
    std::vector<NSBezierPath::Outline> outlines;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        NSBezierPath::Outline outline;
        for (const QPointF& point : polygon) {
            // Drops points that exactly repeat the one before: A, A, B, A becomes A, B, A, and the
            // step below leaves A, B.
            if (outline.empty() || outline.back() != Point{point.x(), point.y()}) outline.push_back({point.x(), point.y()});
        }
        // A closed polygon repeats its first point last.
        if (outline.size() > 1 && outline.front() == outline.back()) outline.pop_back();
        outlines.push_back(std::move(outline));
    }
    return NSBezierPath::withOutlines(std::move(outlines), rule);
}

NSBezierPath unitedPath(const NSBezierPath& first, const NSBezierPath& second) {
    // Under even-odd a hole stays empty whichever way its outline runs, as a point in it lies
    // inside two outlines.
    return bezierPathOf(qPainterPathOf(first).united(qPainterPathOf(second)), WindingRule::evenOdd);
}

}  // namespace vell
