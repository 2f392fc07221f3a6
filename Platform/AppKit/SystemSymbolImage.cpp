/*
 * Renders a named symbol into a square, transparent image. A table maps each name to one or two
 * drawing functions; drawnSymbol looks the name up, scales the painter so that the grid covers the
 * image, and runs each layer through drawLayer. That sets a fresh pen and restores the painter
 * afterwards, so a drawing takes its colour from the pen and may leave pen, brush or transform
 * changed. Of two layers the shape is painted first, then the mark is painted on it or cut out of
 * it. The table is the only shared state and is not changed once built.
 */
#include "Platform/AppKit/SystemSymbolImage.h"

#include "Platform/AppKit/PaneSymbolDrawings.h"
#include "Platform/AppKit/StatusSymbolDrawings.h"
#include "Platform/AppKit/SymbolPainting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace vell {

namespace {

// Every drawing works on a 16 by 16 grid; the painter scales it to the side asked for.
constexpr double kGrid = 16;

// A gear of eight teeth around its hub, `radius` to the teeth's ends.
void drawGearAt(QPainter& painter, const QPointF& centre, double radius) {
    // The fractions scale one design: a radius of 7 gives a hub of 2.5, a rim of 5 and teeth from
    // 5 to 7.
    painter.drawEllipse(centre, radius * 2.5 / 7, radius * 2.5 / 7);
    painter.drawEllipse(centre, radius * 5 / 7, radius * 5 / 7);
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * (radius * 5 / 7), centre + direction * radius);
    }
}

void drawGearshape(QPainter& painter) { drawGearAt(painter, QPointF(8, 8), 7); }

// A larger gear at the top left and a smaller one meshing with it at the bottom right.
void drawGearshapeTwo(QPainter& painter) {
    drawGearAt(painter, QPointF(6, 6), 5);
    // The centres lie about 8.13 apart, a little less than the two radii together (8.5), so the
    // outer circles of the teeth overlap and the gears seem to mesh.
    drawGearAt(painter, QPointF(11.75, 11.75), 3.5);
}

void drawKeyboard(QPainter& painter) {
    painter.drawRoundedRect(QRectF(1, 4, 14, 8), 1.5, 1.5);
    for (const double y : {6.5, 8.5}) {
        // Gives five keys a row, at 3.5, 5.75, 8, 10.25 and 12.5. A point is as large as the pen
        // is wide, so the keys follow the line weight.
        for (double x = 3.5; x < 13; x += 2.25) painter.drawPoint(QPointF(x, y));
    }
    painter.drawLine(QPointF(5.5, 10.5), QPointF(10.5, 10.5));
}

void drawCube(QPainter& painter) {
    const QPointF top(8, 1.5), upperLeft(2, 4.75), upperRight(14, 4.75), centre(8, 8);
    const QPointF lowerLeft(2, 11.25), lowerRight(14, 11.25), bottom(8, 14.5);
    // The outline is a hexagon; the three lines from its middle split it into the top and the two
    // front faces.
    painter.drawPolygon(QPolygonF({top, upperRight, lowerRight, bottom, lowerLeft, upperLeft}));
    painter.drawLine(upperLeft, centre);
    painter.drawLine(upperRight, centre);
    painter.drawLine(centre, bottom);
}

void drawMagnifyingGlass(QPainter& painter) {
    painter.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    // The rim crosses the diagonal at about 9.68, so the handle starts on it and not inside the
    // glass.
    painter.drawLine(QPointF(9.75, 9.75), QPointF(14.5, 14.5));
}

void drawMenuBarRectangle(QPainter& painter) {
    const QRectF frame(1, 2.5, 14, 11);
    painter.drawRoundedRect(frame, 2, 2);
    QPainterPath bar;
    // The bar starts one unit below the frame's top, leaving a thin gap between the two.
    bar.addRect(QRectF(frame.left(), frame.top() + 1, frame.width(), 2.5));
    painter.fillPath(bar, painter.pen().color());
}

// A block arrow pointing left; mirrored for the right one.
QPolygonF arrowshapeLeft() {
    return QPolygonF({QPointF(1.5, 8), QPointF(7.5, 2), QPointF(7.5, 5.5), QPointF(14.5, 5.5), QPointF(14.5, 10.5),
                      QPointF(7.5, 10.5), QPointF(7.5, 14)});
}

// Strokes the outline as well as filling it, so the shape grows by half the pen's width and takes
// on the pen's joins. The brush stays set afterwards: closed shapes drawn later in the same layer
// would be filled too, until drawLayer restores the painter.
void fillPolygon(QPainter& painter, const QPolygonF& polygon) {
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(polygon);
}

void drawArrowshapeLeftFill(QPainter& painter) { fillPolygon(painter, arrowshapeLeft()); }

void drawArrowshapeRightFill(QPainter& painter) {
    // Maps x to 16 - x, so the tip at 1.5 lands at 14.5. The scale alone would put the arrow left
    // of the grid.
    painter.translate(kGrid, 0);
    painter.scale(-1, 1);
    fillPolygon(painter, arrowshapeLeft());
}

// A chevron pointing left, turned a quarter at a time for the other directions.
void drawChevronTurned(QPainter& painter, double degrees) {
    // The calls apply to points in reverse order: the grid's middle moves to the origin, the turn
    // happens there, then it moves back. With y pointing down a positive angle turns clockwise, so
    // 90 brings the tip from (4.5, 8) to (8, 4.5), pointing up.
    painter.translate(8, 8);
    painter.rotate(degrees);
    painter.translate(-8, -8);
    painter.drawPolyline(QPolygonF({QPointF(10, 2.5), QPointF(4.5, 8), QPointF(10, 13.5)}));
}

void drawChevronLeft(QPainter& painter) { drawChevronTurned(painter, 0); }
void drawChevronUp(QPainter& painter) { drawChevronTurned(painter, 90); }
void drawChevronRight(QPainter& painter) { drawChevronTurned(painter, 180); }
void drawChevronDown(QPainter& painter) { drawChevronTurned(painter, 270); }

void drawDoorFrame(QPainter& painter) { painter.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5)); }

void drawDoorLeftHandClosed(QPainter& painter) {
    drawDoorFrame(painter);
    painter.drawRect(QRectF(4, 1.5, 8, 13));
    painter.drawPoint(QPointF(5.75, 8));
}

void drawDoorLeftHandOpen(QPainter& painter) {
    drawDoorFrame(painter);
    painter.drawRect(QRectF(4, 1.5, 8, 13));
    // The leaf hangs on the frame's left edge, and its free edge, at x = 8, runs down to 15.5,
    // below the threshold at 14.5, so that it seems to swing towards the viewer.
    painter.drawPolygon(QPolygonF({QPointF(4, 1.5), QPointF(8, 3), QPointF(8, 15.5), QPointF(4, 14.5)}));
}

void drawSunglassesLenses(QPainter& painter) {
    painter.drawLine(QPointF(0.75, 6), QPointF(15.25, 6));
    painter.drawEllipse(QRectF(1.5, 6, 5.5, 4.5));
    painter.drawEllipse(QRectF(9, 6, 5.5, 4.5));
}

void drawSunglasses(QPainter& painter) { drawSunglassesLenses(painter); }

void drawSunglassesFill(QPainter& painter) {
    // The brush fills both lenses and has no effect on the bar; drawLayer's restore removes it.
    painter.setBrush(painter.pen().color());
    drawSunglassesLenses(painter);
}

// A figure with open arms in a circle.
void drawAccessibility(QPainter& painter) {
    painter.drawEllipse(QPointF(8, 8), 7, 7);
    painter.drawEllipse(QPointF(8, 4.5), 1, 1);
    painter.drawLine(QPointF(4, 6.5), QPointF(12, 6.5));
    painter.drawLine(QPointF(8, 6.5), QPointF(8, 9.5));
    painter.drawLine(QPointF(8, 9.5), QPointF(6, 13));
    painter.drawLine(QPointF(8, 9.5), QPointF(10, 13));
}

// A filled dot in a circle.
void drawRecordCircle(QPainter& painter) {
    painter.drawEllipse(QPointF(8, 8), 7, 7);
    QPainterPath dot;
    dot.addEllipse(QPointF(8, 8), 3.5, 3.5);
    painter.fillPath(dot, painter.pen().color());
}

// The escape key's mark: an arrow leaving a circle open towards its top-left corner.
void drawEscape(QPainter& painter) {
    // Starts at the left, at 180 degrees, and sweeps anticlockwise through the bottom and right to
    // the top. The upper left quarter stays open for the arrow.
    painter.drawArc(QRectF(2, 2, 12, 12), 180 * 16, 270 * 16);
    painter.drawLine(QPointF(9, 9), QPointF(2.5, 2.5));
    painter.drawLine(QPointF(2.5, 2.5), QPointF(6.5, 2.5));
    painter.drawLine(QPointF(2.5, 2.5), QPointF(2.5, 6.5));
}

void drawCheckmark(QPainter& painter) {
    painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
}

void drawCheckmarkInCircle(QPainter& painter) {
    painter.drawEllipse(QPointF(8, 8), 7, 7);
    painter.drawPolyline(QPolygonF({QPointF(4.8, 8.3), QPointF(7, 10.5), QPointF(11.2, 5.6)}));
}

// The check mark alone, the mark of the filled circle.
void drawCheckmarkMark(QPainter& painter) {
    // Uses the same points as drawCheckmarkInCircle but no ring, since drawFilledDisc supplies the
    // circle as the layer behind.
    painter.drawPolyline(QPolygonF({QPointF(4.8, 8.3), QPointF(7, 10.5), QPointF(11.2, 5.6)}));
}

// An application's icon outline, dashed: the placeholder of an application the system does not know.
void drawAppDashed(QPainter& painter) {
    // Copying the pen keeps its colour, width and round caps. Dash lengths count in pen widths, so
    // at drawLayer's width of 1.3 a dash is 1.95 units long before its caps.
    QPen dashed = painter.pen();
    dashed.setDashPattern({1.5, 1.5});
    painter.setPen(dashed);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3.5, 3.5);
}

// An open box with an arrow: up out of it for sharing out, down into it for taking in.
void drawOpenBox(QPainter& painter) {
    // The line stops at x = 5 and x = 11, which leaves the top open around the arrow's shaft at x
    // = 8.
    painter.drawPolyline(QPolygonF({QPointF(5, 6.5), QPointF(3, 6.5), QPointF(3, 14.5), QPointF(13, 14.5),
                                    QPointF(13, 6.5), QPointF(11, 6.5)}));
}

void drawSquareAndArrowUp(QPainter& painter) {
    drawOpenBox(painter);
    painter.drawLine(QPointF(8, 1.5), QPointF(8, 10));
    painter.drawPolyline(QPolygonF({QPointF(5.5, 4), QPointF(8, 1.5), QPointF(10.5, 4)}));
}

void drawSquareAndArrowDown(QPainter& painter) {
    drawOpenBox(painter);
    painter.drawLine(QPointF(8, 1.5), QPointF(8, 10));
    // The shaft is the one drawSquareAndArrowUp draws; only the head moves, from its upper end to
    // its lower one.
    painter.drawPolyline(QPolygonF({QPointF(5.5, 7.5), QPointF(8, 10), QPointF(10.5, 7.5)}));
}

void drawXmark(QPainter& painter) {
    painter.drawLine(QPointF(3, 3), QPointF(13, 13));
    painter.drawLine(QPointF(13, 3), QPointF(3, 13));
}

// Three bars, one above another.
void drawLineThreeHorizontal(QPainter& painter) {
    for (const double y : {4.5, 8.0, 11.5}) painter.drawLine(QPointF(2.5, y), QPointF(13.5, y));
}

void drawPlus(QPainter& painter) {
    painter.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    painter.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

void drawMinusCircle(QPainter& painter) {
    painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    painter.drawLine(QPointF(4.8, 8), QPointF(11.2, 8));
}

// A bin with its lid and two ribs.
void drawTrash(QPainter& painter) {
    painter.drawLine(QPointF(2, 4), QPointF(14, 4));
    painter.drawPolyline(QPolygonF({QPointF(6, 4), QPointF(6.5, 2), QPointF(9.5, 2), QPointF(10, 4)}));
    painter.drawPolyline(QPolygonF({QPointF(3.5, 4), QPointF(4.5, 14.5), QPointF(11.5, 14.5), QPointF(12.5, 4)}));
    painter.drawLine(QPointF(6.5, 6.5), QPointF(6.8, 12));
    painter.drawLine(QPointF(9.5, 6.5), QPointF(9.2, 12));
}

// A lightning bolt with a small circled "A" at its lower right.
void drawBoltBadgeAutomatic(QPainter& painter) {
    painter.drawPolygon(QPolygonF({QPointF(7.5, 1), QPointF(2, 8.5), QPointF(5.5, 8.5), QPointF(4.5, 14),
                                   QPointF(10, 6.5), QPointF(6.5, 6.5)}));
    painter.drawEllipse(QPointF(12, 12), 3.3, 3.3);
    painter.drawPolyline(QPolygonF({QPointF(10.6, 13.6), QPointF(12, 10.2), QPointF(13.4, 13.6)}));
}

// A gear: a ring with eight square teeth.
void drawGear(QPainter& painter) {
    const QPointF centre(8, 8);
    painter.drawEllipse(centre, 2, 2);
    painter.drawEllipse(centre, 5, 5);
    painter.save();
    // Each tooth is a short thick line, 2.2 wide and 2 long. Flat caps keep it square, where the
    // layer's round ones would lengthen it by 1.1 at both ends.
    painter.setPen(QPen(painter.pen().color(), 2.2, Qt::SolidLine, Qt::FlatCap));
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * 5, centre + direction * 7);
    }
    painter.restore();
}

// The power sign: a circle open at the top with a bar through the gap.
// Two sheets, the front one over the back one's lower right.
void drawDocOnDoc(QPainter& painter) {
    painter.drawRoundedRect(QRectF(2, 1.5, 8.5, 10), 1.5, 1.5);
    painter.save();
    // Erases the back sheet where the front one goes, plus a margin of one unit to the left and
    // half a unit above, so the gap is transparent instead of painted. The mode has to be restored
    // before the front sheet is drawn, or its outline would erase as well.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(QRectF(4.5, 4, 10, 11.5), Qt::transparent);
    painter.restore();
    painter.drawRoundedRect(QRectF(5.5, 4.5, 8.5, 10), 1.5, 1.5);
}

// Three dots in a ring.
void drawEllipsisCircle(QPainter& painter) {
    painter.drawEllipse(QPointF(8, 8), 7, 7);
    QPainterPath dots;
    // The centres are 3.25 apart and the radius is 1, so the dots never touch and fill as separate
    // circles.
    for (const double x : {4.75, 8.0, 11.25}) dots.addEllipse(QPointF(x, 8), 1, 1);
    painter.fillPath(dots, painter.pen().color());
}

// A globe: its outline, the equator and a meridian seen as an ellipse.
void drawGlobe(QPainter& painter) {
    painter.drawEllipse(QPointF(8, 8), 7, 7);
    painter.drawEllipse(QPointF(8, 8), 3, 7);
    painter.drawLine(QPointF(1, 8), QPointF(15, 8));
}

// A circle nearly closed, its arrow head at the top, turning clockwise.
void drawArrowClockwise(QPainter& painter) {
    // The negative span runs clockwise from 60 degrees round to 120, leaving a 60 degree gap at
    // the top. Both strokes of the head meet at the arc's start, about (11, 3.3).
    painter.drawArc(QRectF(2, 2.5, 12, 12), 60 * 16, -300 * 16);
    painter.drawLine(QPointF(11, 3.3), QPointF(11.2, 0.8));
    painter.drawLine(QPointF(11, 3.3), QPointF(8.6, 4.1));
}

void drawPower(QPainter& painter) {
    // Runs from 120 degrees through the bottom to 420, which is 60 again. The gap is centred on
    // straight up, where the bar passes through.
    painter.drawArc(QRectF(2, 2.5, 12, 12), 120 * 16, 300 * 16);
    painter.drawLine(QPointF(8, 1), QPointF(8, 7.5));
}

void drawEyeOutline(QPainter& painter) {
    QPainterPath outline;
    outline.moveTo(1, 8);
    // A quadratic curve goes only halfway to its control point, so the lids peak at y = 4.25 and
    // 11.75, not at 0.5 and 15.5.
    outline.quadTo(8, 0.5, 15, 8);
    outline.quadTo(8, 15.5, 1, 8);
    painter.drawPath(outline);
    painter.drawEllipse(QPointF(8, 8), 2.5, 2.5);
}

void drawEye(QPainter& painter) { drawEyeOutline(painter); }

void drawEyeSlash(QPainter& painter) {
    drawEyeOutline(painter);
    painter.drawLine(QPointF(2.5, 1.5), QPointF(13.5, 14.5));
}

// A person's head and shoulders in a card, with two cards stacked behind it.
void drawPersonCropRectangleStack(QPainter& painter) {
    painter.drawRoundedRect(QRectF(1, 4.5, 14, 10), 1.5, 1.5);
    painter.drawLine(QPointF(2.5, 3), QPointF(13.5, 3));
    painter.drawLine(QPointF(4, 1.5), QPointF(12, 1.5));
    painter.drawEllipse(QPointF(8, 8), 1.75, 1.75);
    // Only the upper half of the ellipse is drawn: the shoulders end at y = 13.5, inside the
    // card's lower edge at 14.5.
    painter.drawArc(QRectF(4.5, 10.5, 7, 6), 0, 180 * 16);
}

// Two arrows chasing each other round a circle.
void drawArrowTriangleCirclepath(QPainter& painter) {
    // The arcs cover 20 to 160 and 200 to 340 degrees, leaving 40 degrees open on each side for
    // the arrow heads. The second head is the first turned half round: (13.5, 3) becomes (2.5,
    // 13).
    painter.drawArc(QRectF(2, 2, 12, 12), 20 * 16, 140 * 16);
    painter.drawArc(QRectF(2, 2, 12, 12), 200 * 16, 140 * 16);
    fillPolygon(painter, QPolygonF({QPointF(13.5, 3), QPointF(14.5, 7), QPointF(10.5, 6)}));
    fillPolygon(painter, QPolygonF({QPointF(2.5, 13), QPointF(1.5, 9), QPointF(5.5, 10)}));
}

void drawHeartCircleFill(QPainter& painter) {
    QPainterPath disc;
    disc.addEllipse(QPointF(8, 8), 7.5, 7.5);
    QPainterPath heart;
    heart.moveTo(8, 12);
    heart.cubicTo(2, 8, 4.5, 3, 8, 6);
    heart.cubicTo(11.5, 3, 14, 8, 8, 12);
    // The heart is a hole in the only layer, so it stays transparent even when a palette brings a
    // second colour.
    painter.fillPath(disc.subtracted(heart), painter.pen().color());
}

// An arrow turning back on itself, anticlockwise.
void drawArrowCounterclockwise(QPainter& painter) {
    // Covers 100 to 390 degrees, which is 30 again, and leaves a gap of 70 at the upper right. The
    // head sits at the 100 degree end.
    painter.drawArc(QRectF(2, 2, 12, 12), 100 * 16, 290 * 16);
    fillPolygon(painter, QPolygonF({QPointF(3.5, 1), QPointF(7.5, 2), QPointF(4.5, 5)}));
}

// The anticlockwise arrow made small enough to sit inside a disc.
void drawArrowCounterclockwiseInCircle(QPainter& painter) {
    // Keeps the angles of drawArrowCounterclockwise on a radius of 3.5, well within the disc's
    // 7.5.
    painter.drawArc(QRectF(4.5, 4.5, 7, 7), 100 * 16, 290 * 16);
    fillPolygon(painter, QPolygonF({QPointF(5.2, 3.4), QPointF(8, 4.2), QPointF(5.9, 6.4)}));
}

// The filled symbols of two layers: a shape (the second layer) with a mark on it (the first).
void drawFilledDisc(QPainter& painter) {
    // Serves both as the layer behind many marks and, under "circle.fill", as a symbol of its own.
    QPainterPath disc;
    disc.addEllipse(QPointF(8, 8), 7.5, 7.5);
    painter.fillPath(disc, painter.pen().color());
}

void drawFilledSquare(QPainter& painter) {
    QPainterPath square;
    square.addRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    painter.fillPath(square, painter.pen().color());
}

// A wide button whose top corners are round and whose bottom ones are square.
void drawButtonRoundedTopHorizontalFill(QPainter& painter) {
    const QRectF frame(1, 4, 14, 8);
    const double radius = 4;
    QPainterPath button;
    button.moveTo(frame.bottomLeft());
    button.lineTo(frame.left(), frame.top() + radius);
    // The box is twice the radius on each side, and the negative sweep turns clockwise from the
    // left edge to the top one. The line before it ends exactly where this arc begins, so no extra
    // segment appears.
    button.arcTo(QRectF(frame.left(), frame.top(), 2 * radius, 2 * radius), 180, -90);
    button.lineTo(frame.right() - radius, frame.top());
    button.arcTo(QRectF(frame.right() - 2 * radius, frame.top(), 2 * radius, 2 * radius), 90, -90);
    button.lineTo(frame.bottomRight());
    button.closeSubpath();
    painter.fillPath(button, painter.pen().color());
}

// A lightning bolt, filled.
void drawBoltFill(QPainter& painter) {
    fillPolygon(painter, QPolygonF({QPointF(9.5, 1), QPointF(3, 9.5), QPointF(7.5, 9.5), QPointF(6.5, 15),
                                    QPointF(13, 6.5), QPointF(8.5, 6.5)}));
}

void drawFilledWarningTriangle(QPainter& painter) {
    painter.save();
    // The wide stroke rounds the corners and adds one unit all round: the base, at y = 14 from x =
    // 1 to 15, reaches 15 and spans the full grid.
    painter.setPen(QPen(painter.pen().color(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    fillPolygon(painter, QPolygonF({QPointF(8, 1.5), QPointF(15, 14), QPointF(1, 14)}));
    painter.restore();
}

// At 2.2 across, the dot is slightly wider than the 1.8 strokes it accompanies.
void drawMarkDot(QPainter& painter, const QPointF& centre) {
    QPainterPath dot;
    dot.addEllipse(centre, 1.1, 1.1);
    painter.fillPath(dot, painter.pen().color());
}

// Marks are heavier than the 1.3 of the line drawings, so that they stay legible on a filled
// shape.
void drawMarkStroke(QPainter& painter, const QPointF& from, const QPointF& to) {
    symbolPainting::strokeLine(painter, from, to, 1.8);
}

void drawInformationMark(QPainter& painter) {
    drawMarkDot(painter, QPointF(8, 4.5));
    drawMarkStroke(painter, QPointF(8, 7), QPointF(8, 11.75));
}

void drawExclamationMarkInCircle(QPainter& painter) {
    drawMarkStroke(painter, QPointF(8, 3.75), QPointF(8, 9));
    drawMarkDot(painter, QPointF(8, 11.75));
}

void drawMinusMark(QPainter& painter) { drawMarkStroke(painter, QPointF(4.5, 8), QPointF(11.5, 8)); }

void drawXmarkMark(QPainter& painter) {
    drawMarkStroke(painter, QPointF(5.25, 5.25), QPointF(10.75, 10.75));
    drawMarkStroke(painter, QPointF(10.75, 5.25), QPointF(5.25, 10.75));
}

void drawArrowUpMark(QPainter& painter) {
    drawMarkStroke(painter, QPointF(8, 11.75), QPointF(8, 4.5));
    drawMarkStroke(painter, QPointF(8, 4.5), QPointF(5, 7.5));
    drawMarkStroke(painter, QPointF(8, 4.5), QPointF(11, 7.5));
}

// A question mark in a dashed square: what stands where a picture is missing.
void drawQuestionmarkSquareDashed(QPainter& painter) {
    painter.save();
    QPen dashed = painter.pen();
    dashed.setDashPattern({1.5, 1.5});
    painter.setPen(dashed);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    // The dashes must end here, or the question mark's hook would be broken up too.
    painter.restore();
    QPainterPath hook;
    hook.moveTo(5.75, 6.25);
    hook.cubicTo(5.75, 3.25, 10.25, 3.25, 10.25, 6.25);
    // The control points on both sides of (10.25, 6.25) share its x, so the two curves join
    // without a kink, and the last one ends running straight down towards the dot.
    hook.cubicTo(10.25, 8, 8, 8, 8, 9.5);
    painter.drawPath(hook);
    drawMarkDot(painter, QPointF(8, 11.75));
}

// A padlock: its body, filled, under the shackle.
void drawLockMark(QPainter& painter) {
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 7.5, 6, 4.5), 1, 1);
    painter.fillPath(body, painter.pen().color());
    painter.save();
    painter.setPen(QPen(painter.pen().color(), 1.4, Qt::SolidLine, Qt::RoundCap));
    // The upper half of an ellipse centred on y = 7; the two short lines take its ends down to the
    // body at 7.5.
    painter.drawArc(QRectF(6, 4, 4, 6), 0, 180 * 16);
    painter.drawLine(QPointF(6, 7), QPointF(6, 7.5));
    painter.drawLine(QPointF(10, 7), QPointF(10, 7.5));
    painter.restore();
}

void drawShieldCheckmark(QPainter& painter) {
    painter.save();
    // Heavier than the layer's pen, with round joins so that the bend of the check mark stays
    // soft.
    painter.setPen(QPen(painter.pen().color(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(5, 8.25), QPointF(7.25, 10.5), QPointF(11, 5.75)}));
    painter.restore();
}

void drawFilledShield(QPainter& painter) {
    QPainterPath shield;
    shield.moveTo(8, 1);
    shield.lineTo(14, 3.5);
    shield.lineTo(14, 8);
    // Both lower curves meet at (8, 15), and the right half mirrors the left about x = 8.
    shield.quadTo(14, 13, 8, 15);
    shield.quadTo(2, 13, 2, 8);
    shield.lineTo(2, 3.5);
    shield.closeSubpath();
    painter.fillPath(shield, painter.pen().color());
}

// An application's icon where none can be shown: a rounded square.
void drawAppFill(QPainter& painter) {
    QPainterPath icon;
    icon.addRoundedRect(QRectF(1.5, 1.5, 13, 13), 3.5, 3.5);
    painter.fillPath(icon, painter.pen().color());
}

void drawExclamationMarkInTriangle(QPainter& painter) {
    // Starts at 5.5, lower than the 3.75 of the mark in a circle, because the triangle is narrow
    // near its top.
    drawMarkStroke(painter, QPointF(8, 5.5), QPointF(8, 9.5));
    drawMarkDot(painter, QPointF(8, 12));
}

void drawLightbulbMark(QPainter& painter) {
    painter.save();
    painter.setPen(QPen(painter.pen().color(), 1.3, Qt::SolidLine, Qt::RoundCap));
    // Goes from -40 to 220 degrees and leaves the bulb open for 100 degrees at the bottom, above
    // the two lines of its base.
    painter.drawArc(QRectF(5, 3, 6, 6), -40 * 16, 260 * 16);
    painter.drawLine(QPointF(6.75, 10.5), QPointF(9.25, 10.5));
    painter.drawLine(QPointF(7, 12.25), QPointF(9, 12.25));
    painter.restore();
}

using Drawing = void (*)(QPainter&);

// What a symbol draws: its first layer, and behind it the second of a symbol that has one.
struct SymbolLayers {
    // Most symbols are one line drawing, so the table names them alone.
    SymbolLayers(Drawing firstLayer, Drawing secondLayer = nullptr) : first(firstLayer), second(secondLayer) {}

    // Painted last, over `second` where there is one.
    Drawing first;
    // Null for a symbol of a single layer, which drawnSymbol tests before drawing it.
    Drawing second;
};

// Built at the first lookup. The keys view string literals, which live as long as the program, and
// a lookup needs no std::string. If a name were listed twice, the map would keep the first entry.
const std::map<std::string_view, SymbolLayers>& drawings() {
    static const std::map<std::string_view, SymbolLayers> table{
        {"accessibility", drawAccessibility},
        {"app.badge.checkmark", paneSymbols::drawAppBadgeCheckmark},
        {"airplane", statusSymbols::drawAirplane},
        {"airpods", statusSymbols::drawAirPods},
        {"antenna.radiowaves.left.and.right", statusSymbols::drawAntennaWaves},
        {"app.dashed", drawAppDashed},
        {"app.fill", drawAppFill},
        {"apple.logo", statusSymbols::drawAppleLogo},
        {"arrow.counterclockwise", drawArrowCounterclockwise},
        {"arrow.counterclockwise.circle.fill", {drawArrowCounterclockwiseInCircle, drawFilledDisc}},
        {"arrow.triangle.2.circlepath", drawArrowTriangleCirclepath},
        {"arrow.up.circle.fill", {drawArrowUpMark, drawFilledDisc}},
        {"arrowshape.left.fill", drawArrowshapeLeftFill},
        {"arrowshape.right.fill", drawArrowshapeRightFill},
        {"battery.100", statusSymbols::drawBatteryFull},
        {"battery.25", statusSymbols::drawBatteryQuarter},
        {"battery.75", statusSymbols::drawBatteryThreeQuarters},
        {"bolt.badge.automatic", drawBoltBadgeAutomatic},
        {"bolt.fill", drawBoltFill},
        {"briefcase.fill", statusSymbols::drawBriefcaseFill},
        {"button.roundedtop.horizontal.fill", drawButtonRoundedTopHorizontalFill},
        {"arrow.clockwise", drawArrowClockwise},
        {"checkmark", drawCheckmark},
        {"checkmark.circle", drawCheckmarkInCircle},
        {"checkmark.circle.fill", {drawCheckmarkMark, drawFilledDisc}},
        {"checkmark.shield.fill", {drawShieldCheckmark, drawFilledShield}},
        {"chevron.down", drawChevronDown},
        {"chevron.left", drawChevronLeft},
        {"chevron.right", drawChevronRight},
        {"chevron.up", drawChevronUp},
        {"circle.fill", drawFilledDisc},
        {"cube", drawCube},
        {"display.2", paneSymbols::drawDisplayTwo},
        {"doc.on.doc", drawDocOnDoc},
        {"door.left.hand.closed", drawDoorLeftHandClosed},
        {"door.left.hand.open", drawDoorLeftHandOpen},
        {"ellipsis.circle", drawEllipsisCircle},
        {"escape", drawEscape},
        {"exclamationmark.circle.fill", {drawExclamationMarkInCircle, drawFilledDisc}},
        {"exclamationmark.triangle.fill", {drawExclamationMarkInTriangle, drawFilledWarningTriangle}},
        {"eye", drawEye},
        {"eye.slash", drawEyeSlash},
        {"gear", drawGear},
        {"gearshape", drawGearshape},
        {"gearshape.2", drawGearshapeTwo},
        {"hammer", paneSymbols::drawHammer},
        {"hand.tap", statusSymbols::drawHandTap},
        {"globe", drawGlobe},
        {"heart.circle.fill", drawHeartCircleFill},
        {"house.fill", statusSymbols::drawHouseFill},
        {"info.circle.fill", {drawInformationMark, drawFilledDisc}},
        {"keyboard", drawKeyboard},
        {"lightbulb.circle.fill", {drawLightbulbMark, drawFilledDisc}},
        {"lock.circle.fill", {drawLockMark, drawFilledDisc}},
        {"lock.fill", statusSymbols::drawLockFill},
        {"line.3.horizontal", drawLineThreeHorizontal},
        {"magnifyingglass", drawMagnifyingGlass},
        {"menubar.rectangle", drawMenuBarRectangle},
        {"mic.fill", statusSymbols::drawMicFill},
        {"minus.circle", drawMinusCircle},
        {"minus.circle.fill", {drawMinusMark, drawFilledDisc}},
        {"moon.fill", statusSymbols::drawMoonFill},
        {"person.crop.rectangle.stack", drawPersonCropRectangleStack},
        {"personalhotspot", statusSymbols::drawPersonalHotspot},
        {"plus", drawPlus},
        {"power", drawPower},
        {"questionmark.square.dashed", drawQuestionmarkSquareDashed},
        {"record.circle", drawRecordCircle},
        {"rectangle.topthird.inset.filled", paneSymbols::drawRectangleTopThirdInsetFilled},
        {"speaker.wave.2", statusSymbols::drawSpeakerWaves},
        {"square.and.arrow.down", drawSquareAndArrowDown},
        {"square.and.arrow.up", drawSquareAndArrowUp},
        {"square.fill", drawFilledSquare},
        {"sun.max.fill", statusSymbols::drawSunFill},
        {"sunglasses", drawSunglasses},
        {"sunglasses.fill", drawSunglassesFill},
        {"swatchpalette", paneSymbols::drawSwatchPalette},
        {"trash", drawTrash},
        {"wifi", statusSymbols::drawWifi},
        {"wifi.slash", statusSymbols::drawWifiSlash},
        {"wrench.and.screwdriver", paneSymbols::drawWrenchAndScrewdriver},
        {"xmark", drawXmark},
        {"xmark.circle.fill", {drawXmarkMark, drawFilledDisc}},
    };
    return table;
}

// The pen's width is in grid units and scales with the image: 1.3 becomes 2.6 pixels at a side of
// 32. Saving and restoring gives the next layer the painter without this drawing's brush, pen or
// transform, while a composition mode set before the call stays in force during it.
void drawLayer(QPainter& painter, Drawing drawing, const QColor& color) {
    painter.save();
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawing(painter);
    painter.restore();
}

// Without a second colour the first layer is cut out of the second, as one colour could not tell them apart.
QImage drawnSymbol(std::string_view name, int side, const QColor& first, const std::optional<QColor>& second) {
    const auto drawing = drawings().find(name);
    // An unknown name or a side of zero or less gives a null image, before any painter is opened.
    if (drawing == drawings().end() || side <= 0) return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the cutting out below relies on alpha being zero
    // wherever nothing was drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // kGrid is a double, so a side of 24 scales by 1.5 instead of being cut to 1.
    painter.scale(side / kGrid, side / kGrid);
    const SymbolLayers& layers = drawing->second;
    if (layers.second) {
        // The shape has to be there before the mark can cover it or be cut from it.
        drawLayer(painter, layers.second, second.value_or(first));
        // In this mode the mark removes what lies under it in proportion to its own alpha; its hue
        // plays no part. It is set only for symbols of two layers, since a single layer would
        // otherwise draw nothing on the empty image.
        if (!second) painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    }
    drawLayer(painter, layers.first, first);
    return image;
}

}  // namespace

// With a single colour, the mark of a two-layer symbol is a transparent hole in the shape.
QImage systemSymbolImage(std::string_view name, int side, const QColor& color) {
    return drawnSymbol(name, side, color, std::nullopt);
}

// The palette's first colour goes to the mark and its second to the shape behind. A symbol of one
// layer uses only the first.
QImage systemSymbolImage(std::string_view name, int side, const SymbolPalette& palette) {
    return drawnSymbol(name, side, palette.first, palette.second);
}

// Consults the same table as the drawing, so a name accepted here gives an image for any positive
// side.
bool hasSystemSymbol(std::string_view name) { return drawings().contains(name); }

}  // namespace vell
