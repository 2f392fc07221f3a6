#include "Vell/Input/HIDEvents/HIDEventManager.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <algorithm>
#include <chrono>

#include <unistd.h>

namespace vell {

namespace {

// Long enough for a newer click, or another application's menu, to show that this one was not for Vell.
constexpr Duration kSecondaryContextMenuDelay = std::chrono::milliseconds(100);

}  // namespace

bool HIDEventManager::isForeignPopUpMenuOpen() const {
    const WindowLevel popUpMenu = windowLevelForKey(WindowLevelKey::popUpMenu);
    const auto windows = WindowInfo::createWindows(bridging_, bridging_.cgsGetOnScreenWindowList());
    return std::ranges::any_of(windows, [&](const WindowInfo& window) {
        return window.ownerPID != ::getpid() && window.layer == popUpMenu;
    });
}

void HIDEventManager::handleSecondaryContextMenu(const Screen& screen) {
    pendingSecondaryContextMenuTask_ = startTask(RunLoop::main(), openSecondaryContextMenu(screen));
}

Task<void> HIDEventManager::openSecondaryContextMenu(Screen screen) {
    // Each task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    const auto location = secondaryContextMenuLocation(screen);
    if (!location) co_return;
    try {
        co_await sleep(kSecondaryContextMenuDelay);
    } catch (const CancellationError&) {
        co_return;
    }
    if (isTaskCancelled()) co_return;
    if (isForeignPopUpMenuOpen()) {
        log_.debug("handleSecondaryContextMenu: suppressing, foreign pop-up menu is open");
        co_return;
    }
    if (isCursorOverForeignUIElement()) {
        log_.debug("handleSecondaryContextMenu: suppressing, cursor over foreign UI element");
        co_return;
    }
    if (MenuBarManager* bar = menuBar()) bar->showSecondaryContextMenu(*location);
}

// Where the menu opens: the pointer as the click comes, when the click is one for the menu at all.
std::optional<Point> HIDEventManager::secondaryContextMenuLocation(const Screen& screen) const {
    if (onScreenItemWindows().empty()) {
        log_.debug("handleSecondaryContextMenu: suppressing, no menu bar items on-screen for active space");
        return std::nullopt;
    }
    if (!settings().advanced().enableSecondaryContextMenu.get() || !isMouseInsideEmptyMenuBarSpace(screen)) {
        return std::nullopt;
    }
    return MenuBarHitTests::unflippedPointerLocation();
}

}  // namespace vell
