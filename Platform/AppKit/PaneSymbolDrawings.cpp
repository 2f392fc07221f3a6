#include "Platform/AppKit/PaneSymbolDrawings.h"

#include "Platform/AppKit/SymbolPainting.h"

namespace vell::paneSymbols {

// Two screens, the second behind the first and up to its right, the first on its stand.
void drawDisplayTwo(QPainter& painter) {
    painter.drawPolyline(
        QPolygonF({QPointF(5.5, 4.5), QPointF(5.5, 1.5), QPointF(14.5, 1.5), QPointF(14.5, 8), QPointF(11, 8)}));
    painter.drawRoundedRect(QRectF(1.5, 4.5, 9.5, 7), 1, 1);
    painter.drawLine(QPointF(6.25, 11.5), QPointF(6.25, 14));
    painter.drawLine(QPointF(4, 14.25), QPointF(8.5, 14.25));
}

// A window whose top third is filled, inside its edge.
void drawRectangleTopThirdInsetFilled(QPainter& painter) {
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    QPainterPath top;
    top.addRoundedRect(QRectF(3.5, 4.5, 9, 2.75), 0.75, 0.75);
    symbolPainting::fill(painter, top);
}

// Three colour swatches fanned out from their pin at the lower left.
void drawSwatchPalette(QPainter& painter) {
    const QPointF pin(4, 12.5);
    for (const double degrees : {0.0, 30.0, 60.0}) {
        painter.save();
        painter.translate(pin);
        painter.rotate(degrees);
        painter.drawRoundedRect(QRectF(-2.5, -11, 5, 13.5), 1.5, 1.5);
        painter.restore();
    }
    QPainterPath dot;
    dot.addEllipse(pin, 1, 1);
    symbolPainting::fill(painter, dot);
}

// An application's icon with a check mark in a badge at its top right corner.
void drawAppBadgeCheckmark(QPainter& painter) {
    QPainterPath icon;
    icon.moveTo(9, 3);
    icon.lineTo(4.5, 3);
    icon.arcTo(QRectF(1.5, 3, 6, 6), 90, 90);
    icon.lineTo(1.5, 11.5);
    icon.arcTo(QRectF(1.5, 8.5, 6, 6), 180, 90);
    icon.lineTo(9.5, 14.5);
    icon.arcTo(QRectF(6.5, 8.5, 6, 6), 270, 90);
    icon.lineTo(12.5, 8);
    painter.drawPath(icon);
    painter.drawEllipse(QPointF(12, 4), 3.25, 3.25);
    painter.drawPolyline(QPolygonF({QPointF(10.6, 4.1), QPointF(11.6, 5.1), QPointF(13.4, 2.9)}));
}

// A wrench, its open head at the top right, crossed by a screwdriver, its handle at the bottom right.
void drawWrenchAndScrewdriver(QPainter& painter) {
    painter.drawLine(QPointF(3, 13), QPointF(10.5, 5.5));
    painter.drawArc(QRectF(9.5, 1.5, 5, 5), -135 * 16, 270 * 16);
    painter.drawLine(QPointF(2.5, 2.5), QPointF(8.5, 8.5));
    symbolPainting::strokeLine(painter, QPointF(9.75, 9.75), QPointF(13, 13), 2.6);
}

// A hammer, its head at the top right, its handle down to the lower left.
void drawHammer(QPainter& painter) {
    painter.save();
    painter.translate(10, 4.5);
    painter.rotate(45);
    painter.drawRoundedRect(QRectF(-4.5, -1.75, 9, 3.5), 1, 1);
    painter.restore();
    symbolPainting::strokeLine(painter, QPointF(9, 6.5), QPointF(3, 13.5), 2);
}

}  // namespace vell::paneSymbols
