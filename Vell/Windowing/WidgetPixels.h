#pragma once

#include <cstdint>
#include <vector>

class QWidget;

namespace vell {

// What a window shows, drawn afresh at `scale` pixels a point: each side its side in points times the scale,
// rounded; rows top first, four bytes a pixel (red, green, blue, alpha, not premultiplied), as the window server
// keeps a window's backing image.
struct WidgetPixels {
    int width = 0;
    int height = 0;
    double scale = 1;
    std::vector<std::uint8_t> rgba;

    bool operator==(const WidgetPixels&) const = default;
};

WidgetPixels drawnPixels(QWidget& window, double scale);

}  // namespace vell
