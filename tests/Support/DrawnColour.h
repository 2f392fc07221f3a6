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

// The lightness of the strongest ink of an image: its most opaque pixel's.
inline int inkLightness(const QImage& image) {
    QColor ink(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > ink.alpha()) ink = image.pixelColor(x, y);
        }
    }
    return ink.lightness();
}

// Whether some pixel of `image` shows `colour`, its alpha too, within two steps of each channel: a fill or a line of
// that colour stands somewhere in the picture, where a blend of it with what lies around would be further off.
inline bool drawsColour(const QImage& image, QColor colour) {
    const auto near = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (near(seen.red(), colour.red()) && near(seen.green(), colour.green()) &&
                near(seen.blue(), colour.blue()) && near(seen.alpha(), colour.alpha())) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace vell::test
