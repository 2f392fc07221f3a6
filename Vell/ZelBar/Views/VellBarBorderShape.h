#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <variant>

namespace vell {

// The outline along which the Zel bar's border is stroked: a rounded rectangle that can leave its top edge open,
// so that a bar hanging from the menu bar reads as a tray. In Qt's coordinates, where y grows downwards.
struct VellBarBorderShape {
    // How corners are rounded. Circular corners are quarter circles, drawn as Qt draws arcs (one cubic each, with
    // controls 0.5523 × radius from the corner's ends). Continuous corners approximate the system's smooth
    // corners with one cubic each that eases in from the straight sides: it begins 1.528 × radius from the
    // corner (at most half the shorter side) and both its controls lie 0.1778 × that length from the corner,
    // which puts its middle where the quarter circle's is and nearly removes the bend where side meets curve.
    enum class CornerStyle { circular, continuous };

    struct Line {
        bool operator==(const Line&) const = default;
    };
    struct Cubic {
        QPointF control1;
        QPointF control2;
        bool operator==(const Cubic&) const = default;
    };
    // Qt keeps no quadratic pieces: it stores a quadratic curve as a cubic.
    using SegmentKind = std::variant<Cubic, Line>;

    // One piece of an outline.
    struct Segment {
        QPointF from;
        QPointF to;
        SegmentKind kind;
    };

    double cornerRadius = 0;
    CornerStyle cornerStyle = CornerStyle::continuous;
    bool omitTopEdge = false;
    // The inset applied so far, which also takes as much off the radius.
    double insetAmount = 0;

    // The outline for `rect`: inset by `insetAmount`, its radius the corner radius less the inset (not below 0,
    // at most half the shorter side). With the top edge omitted it is one open path from the top left, down,
    // along the bottom and up to the top right.
    QPainterPath path(const QRectF& rect) const;

    // A copy inset by `amount` more.
    VellBarBorderShape inset(double amount) const;

    // The closed outline `path` opened at its top edge: the first segment lying within 0.5 point of
    // `rect`'s top on both ends and more than 0.5 point wide is dropped, and the rest is drawn backwards from
    // that segment's end round to its start. Unchanged when there is no such segment, empty when nothing else
    // remains.
    static QPainterPath pathWithoutTopEdge(const QPainterPath& path, const QRectF& rect);
};

}  // namespace vell
