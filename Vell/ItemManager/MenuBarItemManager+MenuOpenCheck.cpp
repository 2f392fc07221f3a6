/*
 * Takes a menu to be open when an on-screen window sits at the pop-up menu level, and stops at the
 * first such window.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/WindowServer/WindowLevel.h"
#include "Shared/WindowServer/Bridging.h"

namespace vell {

Task<bool> MenuBarItemManager::isAnyItemMenuOpen() {
    const Bridging bridging = Bridging::bound();
    for (const WindowID window : bridging.cgsGetOnScreenWindowList()) {
        if (bridging.cgsGetWindowLevel(window) == windowLevels::popUpMenu) co_return true;
    }
    co_return false;
}

}  // namespace vell
