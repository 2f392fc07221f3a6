#include "Platform/AppKit/SystemSymbolImage.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <numbers>

namespace vell {

namespace {

// Every drawing works on a 16 by 16 grid; the painter scales it to the side asked for.
constexpr double kGrid = 16;

void drawGearshape(QPainter& painter) {
    const QPointF centre(8, 8);
    painter.drawEllipse(centre, 2.5, 2.5);
    painter.drawEllipse(centre, 5, 5);
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * 5, centre + direction * 7);
    }
}

void drawKeyboard(QPainter& painter) {
    painter.drawRoundedRect(QRectF(1, 4, 14, 8), 1.5, 1.5);
    for (const double y : {6.5, 8.5}) {
        for (double x = 3.5; x < 13; x += 2.25) painter.drawPoint(QPointF(x, y));
    }
    painter.drawLine(QPointF(5.5, 10.5), QPointF(10.5, 10.5));
}

void drawCube(QPainter& painter) {
    const QPointF top(8, 1.5), upperLeft(2, 4.75), upperRight(14, 4.75), centre(8, 8);
    const QPointF lowerLeft(2, 11.25), lowerRight(14, 11.25), bottom(8, 14.5);
    painter.drawPolygon(QPolygonF({top, upperRight, lowerRight, bottom, lowerLeft, upperLeft}));
    painter.drawLine(upperLeft, centre);
    painter.drawLine(upperRight, centre);
    painter.drawLine(centre, bottom);
}

void drawMagnifyingGlass(QPainter& painter) {
    painter.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    painter.drawLine(QPointF(9.75, 9.75), QPointF(14.5, 14.5));
}

void drawMenuBarRectangle(QPainter& painter) {
    const QRectF frame(1, 2.5, 14, 11);
    painter.drawRoundedRect(frame, 2, 2);
    QPainterPath bar;
    bar.addRect(QRectF(frame.left(), frame.top() + 1, frame.width(), 2.5));
    painter.fillPath(bar, painter.pen().color());
}

// A block arrow pointing left; mirrored for the right one.
QPolygonF arrowshapeLeft() {
    return QPolygonF({QPointF(1.5, 8), QPointF(7.5, 2), QPointF(7.5, 5.5), QPointF(14.5, 5.5), QPointF(14.5, 10.5),
                      QPointF(7.5, 10.5), QPointF(7.5, 14)});
}

void fillPolygon(QPainter& painter, const QPolygonF& polygon) {
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(polygon);
}

void drawArrowshapeLeftFill(QPainter& painter) { fillPolygon(painter, arrowshapeLeft()); }

void drawArrowshapeRightFill(QPainter& painter) {
    painter.translate(kGrid, 0);
    painter.scale(-1, 1);
    fillPolygon(painter, arrowshapeLeft());
}

// A chevron pointing left, turned a quarter at a time for the other directions.
void drawChevronTurned(QPainter& painter, double degrees) {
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
    painter.drawPolygon(QPolygonF({QPointF(4, 1.5), QPointF(8, 3), QPointF(8, 15.5), QPointF(4, 14.5)}));
}

void drawSunglassesLenses(QPainter& painter) {
    painter.drawLine(QPointF(0.75, 6), QPointF(15.25, 6));
    painter.drawEllipse(QRectF(1.5, 6, 5.5, 4.5));
    painter.drawEllipse(QRectF(9, 6, 5.5, 4.5));
}

void drawSunglasses(QPainter& painter) { drawSunglassesLenses(painter); }

void drawSunglassesFill(QPainter& painter) {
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

using Drawing = void (*)(QPainter&);

const std::map<std::string_view, Drawing>& drawings() {
    static const std::map<std::string_view, Drawing> table{
        {"accessibility", drawAccessibility},
        {"arrowshape.left.fill", drawArrowshapeLeftFill},
        {"arrowshape.right.fill", drawArrowshapeRightFill},
        {"chevron.down", drawChevronDown},
        {"chevron.left", drawChevronLeft},
        {"chevron.right", drawChevronRight},
        {"chevron.up", drawChevronUp},
        {"cube", drawCube},
        {"door.left.hand.closed", drawDoorLeftHandClosed},
        {"door.left.hand.open", drawDoorLeftHandOpen},
        {"gearshape", drawGearshape},
        {"keyboard", drawKeyboard},
        {"magnifyingglass", drawMagnifyingGlass},
        {"menubar.rectangle", drawMenuBarRectangle},
        {"record.circle", drawRecordCircle},
        {"sunglasses", drawSunglasses},
        {"sunglasses.fill", drawSunglassesFill},
    };
    return table;
}

}  // namespace

QImage systemSymbolImage(std::string_view name, int side, const QColor& color) {
    const auto drawing = drawings().find(name);
    if (drawing == drawings().end() || side <= 0) return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / kGrid, side / kGrid);
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawing->second(painter);
    return image;
}

}  // namespace vell
