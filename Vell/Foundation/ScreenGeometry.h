#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <optional>

// What every part of the application asks of a screen: its display, the screen under the pointer or with the
// active menu bar, the notch, the menu bar's height and the frame of the frontmost application's menus.
// Heights and menu frames are cached per display, for the platform bound to the process (PlatformBinding),
// whose every binding starts with empty caches; a height that cannot be read yet is retried once in the
// background. Logs under the category "NSScreen". Called on the main thread, but for the background retry.
namespace vell::ScreenGeometry {

// The screen's display identifier (its "NSScreenNumber").
DisplayID displayID(const Screen& screen);

// The primary screen's height, by which AppKit's global space and the window server's turn into each other
// (ScreenCoordinates.h); 0 without screens.
double primaryScreenHeight();

// The first screen whose frame holds the pointer; none when none does. Main thread only.
std::optional<Screen> screenWithMouse();
// The first screen showing the active menu bar; none when none does. Main thread only.
std::optional<Screen> screenWithActiveMenuBar();

bool hasNotch(const Screen& screen);
// The notch, in the screen's coordinates; none without one.
std::optional<Rect> frameOfNotch(const Screen& screen);

// The height of the display's menu bar, from the cache or the window server; none while it cannot be read,
// in which case it is read again in half a second (once per display at a time).
std::optional<double> getMenuBarHeight(const Screen& screen);
// A height always: the live or cached one, else 37 points on a notched screen and the status bar's thickness
// otherwise.
double getMenuBarHeightEstimate(const Screen& screen);
void invalidateMenuBarHeightCache();

// The frame of the frontmost application's menus on the screen, in the accessibility interface's
// coordinates; cached per display until the frontmost application changes. With `bypassingCache` the cache
// is neither read nor written.
std::optional<Rect> getApplicationMenuFrame(const Screen& screen, bool bypassingCache = false);
// The same frame read afresh; never touches the cache. Main thread only.
std::optional<Rect> computeApplicationMenuFrame(const Screen& screen);
// Empties the menu-frame cache when the frontmost application is another than at its last emptying.
void resetMenuFrameCacheIfFrontmostChanged();

// Drops the cached heights and frames and the pending retries of displays that are gone.
void pruneDisplayCaches();

}  // namespace vell::ScreenGeometry
