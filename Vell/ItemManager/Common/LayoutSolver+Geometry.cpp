/*
 * Answers geometric questions about item frames and displays for the layout code. An item counts
 * as on a screen by one point, the middle of its left edge, whereas being off all displays is
 * judged by the whole rectangle.
 */
#include "Vell/ItemManager/Common/LayoutSolver+Geometry.h"

#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"

#include <algorithm>

namespace vell::LayoutSolver {

// With minX 40 and maxX 100, a frame from 40 to 100 counts, while 30 to 60 and 60 to 101 do not;
// without minX, 30 to 60 counts too.
int countFrames(std::span<const Rect> frames, std::optional<double> minX, double maxX) {
    return static_cast<int>(std::ranges::count_if(frames, [&](const Rect& frame) {
        return frame.maxX() <= maxX && (!minX || frame.minX() >= *minX);
    }));
}

bool areItemsOnScreen(std::span<const Rect> itemFrames, std::span<const Rect> displayBounds, double fromX) {
    if (displayBounds.empty()) return true;
    return std::ranges::all_of(itemFrames, [&](const Rect& frame) {
        return frame.minX() < fromX || isOnScreen(frame, displayBounds);
    });
}

bool spansMultipleDisplays(std::span<const Point> points, std::span<const Rect> displayBounds) {
    if (displayBounds.size() < 2) return false;
    std::optional<std::size_t> firstDisplay;
    for (const Point& point : points) {
        const auto display = std::ranges::find_if(displayBounds, [&](const Rect& bounds) { return bounds.contains(point); });
        // A point on no display is skipped and neither sets nor changes the display found so far.
        if (display == displayBounds.end()) continue;
        const auto index = static_cast<std::size_t>(display - displayBounds.begin());
        if (firstDisplay && *firstDisplay != index) return true;
        firstDisplay = index;
    }
    return false;
}

// Not the opposite of isOnScreen: a frame from -10 to 20 on a display starting at 0 overlaps it,
// yet its left edge lies outside, so both functions answer false.
bool isOffAllDisplays(const Rect& rect, std::span<const Rect> displayBounds) {
    return std::ranges::none_of(displayBounds, [&](const Rect& display) { return rect.intersects(display); });
}

bool isOnScreen(const Rect& rect, std::span<const Rect> screens) {
    const Point leftMiddle{rect.minX(), rect.midY()};
    return std::ranges::any_of(screens, [&](const Rect& display) { return display.contains(leftMiddle); });
}

std::vector<Rect> displayBoundsOfAllScreens(Platform& platform) {
    WindowServer& windowServer = platform.windowServer();
    std::vector<Rect> bounds;
    for (const Screen& screen : platform.screens().screens()) {
        bounds.push_back(windowServer.displayBounds(screen.displayID));
    }
    return bounds;
}

}  // namespace vell::LayoutSolver
