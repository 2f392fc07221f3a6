#include "Simulator/Model/DisplayRenderer.h"

#include "Simulator/Model/Canvas.h"
#include "Simulator/Model/CaptureRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vell::sim {

int displayPixelHeight(const World& world, DisplayID id) {
    const Display* display = world.display(id);
    return display ? toPixels(display->frame.height(), display->backingScale) : 0;
}

// A band is drawn with rows above and below it enough for the blurs in it to read what lies behind them past the
// band, then cut to its rows: the bands of a display fit together to the pixel.
ItemImage renderDisplay(const World& world, DisplayID id, int firstRow, int rows) {
    const Display* display = world.display(id);
    if (!display) return {};
    const double scale = display->backingScale;
    const int total = displayPixelHeight(world, id);
    const int first = std::clamp(firstRow, 0, total);
    const int height = std::max(std::min(rows, total - first), 0);
    const auto everyWindow = [](const Window&) { return true; };
    const int margin = static_cast<int>(std::ceil(blurReachBeyond(world, display->frame, everyWindow) * scale));
    const int drawnFirst = std::max(first - margin, 0);
    const int drawnHeight = std::min(first + height + margin, total) - drawnFirst;
    const int width = toPixels(display->frame.width(), scale);
    ItemImage picture = Canvas(width, std::max(drawnHeight, 0), desktopColour(*display)).take(scale);
    const CaptureArea area{display->frame.origin, scale, scale, scale, drawnFirst};
    drawOnScreenWindows(picture, area, world, display->frame, everyWindow);
    return cutOut(std::move(picture), 0, first - drawnFirst, width, height);
}

}  // namespace vell::sim
