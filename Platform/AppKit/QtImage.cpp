/*
 * Copies a bitmap pixel by pixel into a Qt image of the same size.
 */
#include "Platform/AppKit/QtImage.h"

#include <cmath>

namespace vell {

QImage qImageOf(const CGImage& bitmap) {
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = image.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            const Pixel pixel = bitmap.pixel(x, y);
            // The order is the format's byte order in memory; components are rounded, not scaled,
            // so 127.6 is stored as 128.
            for (const double component : {pixel.red, pixel.green, pixel.blue, pixel.alpha}) {
                *row++ = static_cast<uchar>(std::lround(component));
            }
        }
    }
    return image;
}

}  // namespace vell
