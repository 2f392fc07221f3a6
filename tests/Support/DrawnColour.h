#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

namespace vell::test {

// The colour `window` draws at `point` of `part`, one of its descendants: what a person sees there, whatever paints
// it (a style sheet, a palette, a painter).
inline QColor drawnAt(QWidget& window, const QWidget& part, QPoint point) {
    const QImage image = window.grab().toImage();
    return image.pixelColor(part.mapTo(&window, point) * image.devicePixelRatio());
}

}  // namespace vell::test
