#pragma once

#include "Platform/Geometry/Geometry.h"

namespace vell {

// The one conversion between the window server's global space and AppKit's. Both measure x the same way from
// the left edge of the primary screen (the one at the window server's origin); the window server's y grows
// downwards from that screen's top edge, AppKit's upwards from its bottom edge. With H the primary screen's
// height:
//
//     appKit.y = H - (windowServer.y + height)        windowServer.y = H - (appKit.y + height)
//
// and for a point (no height) y' = H - y. The conversion is its own inverse.
constexpr Rect windowServerToAppKit(const Rect& rect, double primaryScreenHeight) {
    return makeRect(rect.minX(), primaryScreenHeight - rect.maxY(), rect.width(), rect.height());
}

constexpr Rect appKitToWindowServer(const Rect& rect, double primaryScreenHeight) {
    return windowServerToAppKit(rect, primaryScreenHeight);
}

constexpr Point windowServerToAppKit(Point point, double primaryScreenHeight) {
    return {point.x, primaryScreenHeight - point.y};
}

constexpr Point appKitToWindowServer(Point point, double primaryScreenHeight) {
    return windowServerToAppKit(point, primaryScreenHeight);
}

}  // namespace vell
