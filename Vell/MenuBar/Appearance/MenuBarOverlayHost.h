#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/WallpaperPalette.h"
#include "Vell/MenuBar/Appearance/MenuBarOverlay.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vell {

class Host;

// What the overlay panels need of the application beside the appearance manager: its appearance, and the menu-bar
// manager's word on whether the system hides the menu bar and whether a display shows one, and the releases of the
// mouse's left button in any application; for what the panels draw, the menu bar's colours and palettes by display,
// the control items' frames, the item windows and whether an item is being dragged; and what makes the panels. The
// application makes it at its set-up and hands it to the appearance manager, which makes no panel before; panels
// hold it weakly, so that once it is gone they do nothing more. A part left out is read as nothing known. Main
// thread only.
struct MenuBarOverlayHost {
    // Whose effective appearance chooses the light or dark mode of a dynamic configuration.
    Host& host;
    const Observable<bool>& isMenuBarHiddenBySystem;
    // Whether the window list holds the display's menu bar.
    std::function<bool(std::span<const WindowInfo> windows, DisplayID display)> isMenuBarPresent;
    // Calls the receiver at each release of the left mouse button, the application's own and others', until the
    // subscription ends.
    std::function<Subscription(std::function<void()> receiver)> watchLeftMouseUps;
    const Observable<std::map<DisplayID, MenuBarAverageColorInfo>>* averageColors = nullptr;
    const Observable<std::map<DisplayID, WallpaperPalette>>* wallpaperPalettes = nullptr;
    const Observable<bool>* isDraggingMenuBarItem = nullptr;
    // Each section's control item's frame on screen, in the sections' order.
    std::vector<const Observable<std::optional<Rect>>*> controlItemFrames;
    // The display's on-screen menu-bar item windows.
    std::function<std::vector<WindowInfo>(DisplayID display)> menuBarItemWindows;
    // Makes the overlay over a screen's menu bar (MenuBarOverlayPanel::make); without it no overlay is made.
    std::function<std::shared_ptr<MenuBarOverlay>(MenuBarOverlay::Dependencies dependencies, Screen owningScreen)>
        makeOverlay;
};

}  // namespace vell
