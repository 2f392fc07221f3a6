#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Platform.h"

#include <optional>
#include <span>
#include <vector>

namespace vell::LayoutSolver {

// Frames and points in global display coordinates, checked against the bounds of the displays.
//
// The frames whose right edge is at most `maxX` and, with `minX`, whose left edge is at least it.
int countFrames(std::span<const Rect> frames, std::optional<double> minX, double maxX);
// Whether every frame whose left edge is at or right of `fromX` has the middle of its left edge on a display;
// true without displays.
bool areItemsOnScreen(std::span<const Rect> itemFrames, std::span<const Rect> displayBounds, double fromX);
// Whether the points lie on two different displays, each counted on the first display holding it.
bool spansMultipleDisplays(std::span<const Point> points, std::span<const Rect> displayBounds);
// Whether the rectangle meets none of the displays; true without displays.
bool isOffAllDisplays(const Rect& rect, std::span<const Rect> displayBounds);
// Whether the middle of the rectangle's left edge lies on one of the displays.
bool isOnScreen(const Rect& rect, std::span<const Rect> screens);

// The bounds of every screen's display, in the order the system lists the screens.
std::vector<Rect> displayBoundsOfAllScreens(Platform& platform);

}  // namespace vell::LayoutSolver
