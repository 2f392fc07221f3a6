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

using Drawing = void (*)(QPainter&);

const std::map<std::string_view, Drawing>& drawings() {
    static const std::map<std::string_view, Drawing> table{
        {"cube", drawCube},
        {"gearshape", drawGearshape},
        {"keyboard", drawKeyboard},
        {"magnifyingglass", drawMagnifyingGlass},
        {"menubar.rectangle", drawMenuBarRectangle},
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
