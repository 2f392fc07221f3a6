/*
 * Draws a window, or a part of it, into plain bytes, and compares, patches and cuts such images
 * row by row. For a partial update, pixelRectOf places the area and drawnPixels draws it;
 * changedPixels then narrows it to what differs, pixelsIn cuts out those bytes and paste brings
 * the kept image up to date. The row functions check no bounds, so the caller keeps each rectangle
 * inside its image.
 */
#include "Vell/Windowing/WidgetPixels.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vell {

namespace {

// Rows are packed without padding, so offsets follow from the width alone.
std::size_t rowBytesOf(int width) { return static_cast<std::size_t>(width) * 4; }

std::size_t offsetOf(const WidgetPixels& pixels, int x, int y) {
    return rowBytesOf(pixels.width) * static_cast<std::size_t>(y) + rowBytesOf(x);
}

const std::uint8_t* pixelAt(const WidgetPixels& pixels, int x, int y) { return pixels.rgba.data() + offsetOf(pixels, x, y); }

}  // namespace

WidgetPixels drawnPixels(QWidget& window, double scale, const QRect& area) {
    const bool whole = area == window.rect();
    // Each side is rounded to the nearest pixel: 101 points at a scale of 1.5 make 151.5, so 152
    // pixels.
    WidgetPixels pixels{static_cast<int>(std::lround(area.width() * scale)),
                        static_cast<int>(std::lround(area.height() * scale)), scale, {}};
    QImage image(pixels.width, pixels.height, QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined bytes; where the widgets paint nothing, those would end up in
    // the result.
    image.fill(Qt::transparent);
    // The area's top-left point lands at the image's top-left.
    window.render(&image, QPoint(), whole ? QRegion() : QRegion(area),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Painting blends in premultiplied colour; the finished image is turned into plain alpha once,
    // here.
    image.convertTo(QImage::Format_RGBA8888);
    const std::size_t rowBytes = rowBytesOf(pixels.width);
    pixels.rgba.resize(rowBytes * static_cast<std::size_t>(pixels.height));
    for (int row = 0; row < pixels.height; ++row) {
        std::memcpy(pixels.rgba.data() + rowBytes * static_cast<std::size_t>(row), image.constScanLine(row), rowBytes);
    }
    return pixels;
}

std::optional<PixelRect> pixelRectOf(const QRect& area, double scale) {
    // At 1.5 an area starting at x = 1 would start in the middle of a pixel; at 2 it starts at
    // pixel 2.
    if (scale != std::round(scale)) return std::nullopt;
    const auto pixels = [scale](int points) { return static_cast<int>(std::lround(points * scale)); };
    return PixelRect{pixels(area.x()), pixels(area.y()), pixels(area.width()), pixels(area.height())};
}

// Compares whole rows first and searches only the differing ones, from both ends, widening the
// bounds as it goes. The result is in the coordinates of `shown`: a 10 by 4 `drawn` laid at (100,
// 50) that differs at its own pixels (3, 1) and (6, 2) gives x 103, y 51, width 4, height 2.
std::optional<PixelRect> changedPixels(const WidgetPixels& shown, const WidgetPixels& drawn, int x, int y) {
    const std::size_t rowBytes = rowBytesOf(drawn.width);
    // The bounds start inverted, so the first differing row sets all four, and bottom is still -1
    // when no row differs.
    int top = drawn.height;
    int bottom = -1;
    int left = drawn.width;
    int right = -1;
    for (int row = 0; row < drawn.height; ++row) {
        const std::uint8_t* was = pixelAt(shown, x, y + row);
        const std::uint8_t* now = pixelAt(drawn, 0, row);
        if (std::memcmp(was, now, rowBytes) == 0) continue;
        top = std::min(top, row);
        bottom = row;
        const auto differs = [&](int column) { return std::memcmp(was + column * 4, now + column * 4, 4) != 0; };
        // The row is known to differ somewhere, which is what stops both searches inside it.
        int first = 0;
        while (!differs(first)) ++first;
        int last = drawn.width - 1;
        while (!differs(last)) --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) return std::nullopt;
    return PixelRect{x + left, y + top, right - left + 1, bottom - top + 1};
}

void paste(WidgetPixels& shown, const WidgetPixels& drawn, int x, int y) {
    const std::size_t rowBytes = rowBytesOf(drawn.width);
    for (int row = 0; row < drawn.height; ++row) {
        std::memcpy(shown.rgba.data() + offsetOf(shown, x, y + row), pixelAt(drawn, 0, row), rowBytes);
    }
}

std::vector<std::uint8_t> pixelsIn(const WidgetPixels& pixels, const PixelRect& rect) {
    const std::size_t rowBytes = rowBytesOf(rect.width);
    std::vector<std::uint8_t> part(rowBytes * static_cast<std::size_t>(rect.height));
    for (int row = 0; row < rect.height; ++row) {
        std::memcpy(part.data() + rowBytes * static_cast<std::size_t>(row), pixelAt(pixels, rect.x, rect.y + row),
                    rowBytes);
    }
    return part;
}

}  // namespace vell
