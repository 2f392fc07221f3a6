#include "Vell/MenuBar/MenuBarScreens.h"

#include "Platform/Events/Cursor.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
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
    return PlatformBinding::platform().windowServer().mainDisplayID();
}

std::optional<Point> pointerLocation() {
    Platform& platform = PlatformBinding::platform();
    const auto screens = platform.screens().screens();
    if (screens.empty()) return std::nullopt;
    return windowServerToAppKit(platform.cursor().location(), screens.front().frame.height());
}

bool isPointerInMenuBar(const Screen& screen) {
    const auto pointer = pointerLocation();
    const auto height = ScreenGeometry::getMenuBarHeight(screen);
    if (!pointer || !height) return false;
    const Rect menuBar = makeRect(screen.frame.minX(), screen.frame.maxY() - *height, screen.frame.width(), *height);
    return menuBar.contains(*pointer);
}

}  // namespace vell::MenuBarScreens
