#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class QRect;
class QWidget;

namespace vell {

// What a window shows, or a rectangle of it, drawn at `scale` pixels a point: each side its side in points times
// the scale, rounded; rows top first, four bytes a pixel (red, green, blue, alpha, not premultiplied), as the
// window server keeps a window's backing image.
struct WidgetPixels {
    int width = 0;
    int height = 0;
    double scale = 1;
    std::vector<std::uint8_t> rgba;

    bool operator==(const WidgetPixels&) const = default;
};

// A rectangle of an image's pixels: its top-left pixel and its size.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

// The window's `area` (points, in the window's own coordinates) drawn afresh; the whole window for its rect.
WidgetPixels drawnPixels(QWidget& window, double scale, const QRect& area);
// Where `area` lies in the window's pixels at `scale`; the whole image for the window's rect. Only at a whole
// number of pixels a point does a part of the window fall on whole pixels; at any other scale, none: the caller
// draws the whole window.
std::optional<PixelRect> pixelRectOf(const QRect& area, double scale);

// The smallest rectangle of `shown` holding every pixel that `drawn`, laid with its top-left pixel at (x, y),
// changes; none when it changes none.
std::optional<PixelRect> changedPixels(const WidgetPixels& shown, const WidgetPixels& drawn, int x, int y);
// Lays `drawn` over `shown` with its top-left pixel at (x, y).
void paste(WidgetPixels& shown, const WidgetPixels& drawn, int x, int y);
// The rectangle's pixels, rows top first, four bytes a pixel.
std::vector<std::uint8_t> pixelsIn(const WidgetPixels& pixels, const PixelRect& rect);

}  // namespace vell
