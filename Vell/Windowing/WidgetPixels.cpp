#include "Vell/Windowing/WidgetPixels.h"

#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace vell {

WidgetPixels drawnPixels(QWidget& window, double scale) {
    WidgetPixels pixels{static_cast<int>(std::lround(window.width() * scale)),
                        static_cast<int>(std::lround(window.height() * scale)), scale, {}};
    QImage image(pixels.width, pixels.height, QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    image.convertTo(QImage::Format_RGBA8888);
    const auto rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    pixels.rgba.resize(rowBytes * static_cast<std::size_t>(pixels.height));
    for (int row = 0; row < pixels.height; ++row) {
        std::memcpy(pixels.rgba.data() + rowBytes * static_cast<std::size_t>(row), image.constScanLine(row), rowBytes);
    }
    return pixels;
}

}  // namespace vell
