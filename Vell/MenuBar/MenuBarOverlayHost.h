#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <functional>
#include <span>

namespace vell {

class Host;

// What the overlay panels need of the application beside the appearance manager: its appearance, and the menu-bar
// manager's word on whether the system hides the menu bar and whether a display shows one. The application makes it at its set-up
// and hands it to the appearance manager, which makes no panel before; panels hold it weakly, so that once it is
// gone they do nothing more. Main thread only.
struct MenuBarOverlayHost {
    // Whose effective appearance chooses the light or dark mode of a dynamic configuration.
    Host& host;
    const Observable<bool>& isMenuBarHiddenBySystem;
    // Whether the window list holds the display's menu bar.
    std::function<bool(std::span<const WindowInfo> windows, DisplayID display)> isMenuBarPresent;
};

}  // namespace vell
