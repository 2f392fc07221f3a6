#pragma once

#include <QPainter>
#include <QPainterPath>

// What the line drawings of the symbols share, on their 16 by 16 grid in the painter's pen colour.
namespace vell::symbolPainting {

// Fills the path in the pen's colour.
inline void fill(QPainter& painter, const QPainterPath& path) { painter.fillPath(path, painter.pen().color()); }

// A line in the pen's colour, `width` wide with round ends, whatever the pen's own width.
inline void strokeLine(QPainter& painter, const QPointF& from, const QPointF& to, double width) {
    painter.save();
    painter.setPen(QPen(painter.pen().color(), width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    painter.restore();
}

}  // namespace vell::symbolPainting
