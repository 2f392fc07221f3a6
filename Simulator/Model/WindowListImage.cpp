/*
 * Paints a chosen set of windows into one picture, without whatever else is on screen. The numbers
 * are looked up in the world, put in stacking order, measured for the area to cover, and drawn one
 * over another onto a clear canvas. No image comes back when there is nothing to draw or the area
 * cannot make a picture.
 */
#include "Simulator/Model/WindowListImage.h"

#include "Platform/Geometry/RectOperations.h"
#include "Simulator/Model/Canvas.h"
#include "Simulator/Model/Capture.h"
#include "Simulator/Model/CaptureRenderer.h"
#include "Simulator/Model/Pixels.h"

#include <algorithm>

namespace vell::sim {

namespace {

bool isUsableSide(int pixels) { return pixels > 0 && pixels <= kLargestCaptureSide; }

// The listed windows that exist, back to front.
std::vector<const Window*> listedBackToFront(const World& world, const std::vector<WindowNumber>& windows) {
    // The stack is walked rather than the request, so a number given twice yields one window and a
    // number no longer stacked drops out.
    std::vector<const Window*> listed;
    const auto& stack = world.windows().frontToBack();
    for (auto number = stack.rbegin(); number != stack.rend(); ++number) {
        if (std::find(windows.begin(), windows.end(), *number) != windows.end())
            listed.push_back(world.windows().find(*number));
    }
    return listed;
}

// Goes by the caller's order, not the stacking, because this window's display decides the scale.
const Window* firstListed(const World& world, const std::vector<WindowNumber>& windows) {
    for (const WindowNumber number : windows) {
        if (const Window* window = world.windows().find(number)) return window;
    }
    return nullptr;
}

}  // namespace

std::optional<ItemImage> renderWindowListImage(const World& world, const std::vector<WindowNumber>& windows,
                                               const std::optional<Rect>& bounds) {
    const Window* first = firstListed(world, windows);
    if (!first) return std::nullopt;
    const Display* display = world.display(first->display);
    const double scale = display ? display->backingScale : 1;
    const auto listed = listedBackToFront(world, windows);
    Rect area = kNullRect;
    for (const Window* window : listed) area = unionOf(area, window->bounds);
    if (bounds) area = *bounds;
    if (isEmpty(area)) return std::nullopt;
    const int width = toPixels(area.width(), scale);
    const int height = toPixels(area.height(), scale);
    if (!isUsableSide(width) || !isUsableSide(height)) return std::nullopt;

    ItemImage image = Canvas(width, height, kClear).take(scale);
    // Pixels per point come from the whole pixel counts, so the area fills the image exactly even
    // where those differ from size times scale.
    const CaptureArea drawn{area.origin, width / area.width(), height / area.height(), scale};
    for (const Window* window : listed) drawWindow(image, drawn, world, *window);
    return image;
}

}  // namespace vell::sim
