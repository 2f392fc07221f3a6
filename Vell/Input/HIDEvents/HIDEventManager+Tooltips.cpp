/*
 * Names the menu bar item under the pointer in a tooltip after a delay. updateMenuBarTooltip looks
 * the pointer up in the stored item frames, and when the hovered window changes it clears the old
 * tooltip and starts showTooltipLater, which reads frame and text again once its wait is over.
 * tooltipHoveredWindowID_ remembers the window already dealt with. hideMenuBarTooltip resets the
 * task, the remembered window and the display together.
 */
#include "Vell/Input/HIDEvents/HIDEventManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Input/HIDEvents/TooltipDisplay.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSection.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <algorithm>

namespace vell {

namespace {

// The tooltip display is shared; the menu bar's tooltips are shown and hidden under this owner.
const std::string kTooltipOwner = "menuBar";

}  // namespace

// Looks among the managed items first, then among the sections' dividers, which answer with the
// manager's own display name. A window found in neither gives nullopt, and showTooltipLater then
// shows nothing.
std::optional<std::string> HIDEventManager::tooltipText(WindowID window) const {
    for (const MenuBarItem& item : items_.itemCache.get().managedItems()) {
        if (item.windowID == window) return item.displayName(platform_.workspace());
    }
    if (MenuBarManager* bar = menuBar()) {
        for (const auto& section : bar->sections()) {
            if (section->controlItem().window.get() == window) return displayName();
        }
    }
    return std::nullopt;
}

void HIDEventManager::updateMenuBarTooltip(const Screen& screen) {
    // showTooltipLater uses tooltips_ without testing it, so no task may be started unless this
    // test has passed.
    if (!tooltips_ || !screenCapture_ || !screenCapture_->cachedCheckPermissions(false) ||
        !settings().advanced().showMenuBarTooltips.get()) {
        return;
    }
    const auto pointer = MenuBarHitTests::pointerLocation();
    if (!MenuBarHitTests::isMouseInsideMenuBar(screen) || !pointer) {
        hideMenuBarTooltip();
        return;
    }
    const std::vector<WindowBounds> bounds = windowBounds();
    const auto hovered =
        std::ranges::find_if(bounds, [&](const WindowBounds& entry) { return entry.bounds.contains(*pointer); });
    if (hovered == bounds.end()) {
        hideMenuBarTooltip();
        return;
    }
    // Starting again for the same window would put the delay off with every call.
    if (tooltipHoveredWindowID_ == hovered->windowID) return;
    // The hide must come before the assignment, since it clears tooltipHoveredWindowID_.
    hideMenuBarTooltip();
    tooltipHoveredWindowID_ = hovered->windowID;
    tooltipTask_ = startTask(RunLoop::main(),
                             showTooltipLater(seconds(settings().advanced().tooltipDelay.get()), *hovered, screen));
}

void HIDEventManager::hideMenuBarTooltip() {
    tooltipTask_.cancel();
    tooltipTask_ = {};
    tooltipHoveredWindowID_.reset();
    if (tooltips_) tooltips_->hide(kTooltipOwner);
}

// The tooltip hangs below the middle of the item's bottom edge, in AppKit's space of the first screen.
Task<void> HIDEventManager::showTooltipLater(Duration delay, WindowBounds hovered, Screen screen) {
    // Each task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    if (delay > Duration::zero()) {
        try {
            co_await sleep(delay);
        } catch (const CancellationError&) {
            co_return;
        }
    }
    if (isTaskCancelled()) co_return;
    // The item may have moved during the wait, so its newest stored frame is preferred; the frame
    // from the start of the hover serves when the window is no longer listed.
    const std::vector<WindowBounds> current = windowBounds();
    const auto again = std::ranges::find(current, hovered.windowID, &WindowBounds::windowID);
    const Rect bounds = again != current.end() ? again->bounds : hovered.bounds;
    const auto text = tooltipText(hovered.windowID);
    if (!text) co_return;
    const std::vector<Screen> screens = platform_.screens().screens();
    if (screens.empty()) co_return;
    // Turns a distance from the top into a height from the bottom: on a first screen 900 high, an
    // item whose bottom edge is at 24 gets its anchor at 876.
    const Point anchor{bounds.midX(), screens.front().frame.height() - bounds.maxY()};
    tooltips_->show(*text, anchor, screens, screen, kTooltipOwner);
}

}  // namespace vell
