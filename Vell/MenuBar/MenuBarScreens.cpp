/*
 * Picks the screen and the display to work on, trying the active menu bar first and the platform's
 * main one after it.
 */
#include "Vell/MenuBar/MenuBarScreens.h"

#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Vell/Foundation/ScreenGeometry.h"

namespace vell::MenuBarScreens {

std::optional<Screen> activeMenuBarScreenElseMain() {
    if (auto screen = ScreenGeometry::screenWithActiveMenuBar()) return screen;
    return PlatformBinding::platform().screens().mainScreen();
}

DisplayID activeMenuBarDisplayElseMain() {
    if (const auto screen = activeMenuBarScreenElseMain()) return ScreenGeometry::displayID(*screen);
    // Reached only when there is no main screen either.
    return PlatformBinding::platform().windowServer().mainDisplayID();
}

}  // namespace vell::MenuBarScreens
