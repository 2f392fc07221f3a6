#include "Simulator/Model/DisplayRenderer.h"

#include "Simulator/Model/Canvas.h"
#include "Simulator/Model/CaptureRenderer.h"

#include <algorithm>

namespace vell::sim {

int displayPixelHeight(const World& world, DisplayID id) {
    const Display* display = world.display(id);
    return display ? toPixels(display->frame.height(), display->backingScale) : 0;
}

ItemImage renderDisplay(const World& world, DisplayID id, int firstRow, int rows) {
    const Display* display = world.display(id);
    if (!display) return {};
    const double scale = display->backingScale;
    const int first = std::clamp(firstRow, 0, displayPixelHeight(world, id));
    const int height = std::min(rows, displayPixelHeight(world, id) - first);
    ItemImage picture = Canvas(toPixels(display->frame.width(), scale), std::max(height, 0), desktopColour(*display)).take(scale);
    const CaptureArea area{display->frame.origin, scale, scale, scale, first};
    drawOnScreenWindows(picture, area, world, display->frame, [](const Window&) { return true; });
    return picture;
}

}  // namespace vell::sim
