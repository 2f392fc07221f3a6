#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"

#include <optional>

namespace vell {

// What the bar's colour follows of its panel's window: the screen it is on, its frame in AppKit's global space
// and whether it is on screen. The panel keeps them as its window changes. Main thread only.
struct ZelBarPanelWindowState {
    Observable<std::optional<Screen>> screen{std::nullopt};
    Observable<Rect> frame{Rect{}};
    Observable<bool> isVisible{false};
};

}  // namespace vell
