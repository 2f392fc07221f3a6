#include "Vell/Input/HIDEvents/HIDEventManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Platform/WindowServer/WindowServer.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSection.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <unistd.h>

namespace vell {

namespace {

// A collapsed divider over the application menus passes on at most one click in this long.
constexpr Duration kApplicationMenuClickSpacing = std::chrono::milliseconds(300);
// The click lands first; what it brought to the front decides the re-hide.
constexpr Duration kSmartRehideDelay = std::chrono::milliseconds(250);

Point centre(const Rect& frame) { return {frame.midX(), frame.midY()}; }

void hideEverySection(MenuBarManager& bar) {
    for (const auto& section : bar.sections()) section->hide();
}

// The first titled window under the pointer below the cursor's level, front to back.
std::optional<WindowInfo> titledWindowUnderPointer(const Bridging& bridging) {
    const auto pointer = MenuBarHitTests::pointerLocation();
    if (!pointer) return std::nullopt;
    const WindowLevel cursorLevel = windowLevelForKey(WindowLevelKey::cursor);
    for (const WindowInfo& window : WindowInfo::createWindows(bridging, bridging.cgsGetOnScreenWindowList())) {
        if (window.layer >= cursorLevel || !window.bounds.contains(*pointer)) continue;
        if (window.title && !window.title->empty()) return window;
    }
    return std::nullopt;
}

// The window the event names as under the pointer, whoever's it is.
std::optional<WindowID> windowUnderPointer(const Event& event) {
    const auto number = event.integerField(EventField::windowUnderMousePointer);
    if (number <= 0 || !std::in_range<WindowID>(number)) return std::nullopt;
    return static_cast<WindowID>(number);
}

// A click into the Dock, or into a window of the active regular application, ends the person's look at the
// hidden items.
bool isDismissingOwner(Workspace& workspace, ProcessID owner) {
    const auto application = workspace.runningApplication(owner);
    if (!application) return false;
    return application->bundleIdentifier == "com.apple.dock" ||
           (application->isActive && application->activationPolicy == ActivationPolicy::regular);
}

}  // namespace

Task<void> HIDEventManager::rehideAfterOutsideClick(SpaceID spaceAtClick) {
    try {
        co_await sleep(kSmartRehideDelay);
    } catch (const CancellationError&) {
        co_return;
    }
    MenuBarManager* const bar = isTaskCancelled() ? nullptr : menuBar();
    if (!bar) co_return;
    if (bridging_.windowServer().getActiveSpace() != spaceAtClick) {
        hideEverySection(*bar);
        co_return;
    }
    const auto window = titledWindowUnderPointer(bridging_);
    if (!window || !isDismissingOwner(platform_.workspace(), window->ownerPID)) co_return;
    auto asking = items_.isAnyItemMenuOpen();
    const bool menuOpen = co_await std::move(asking);
    if (!isTaskCancelled() && !menuOpen) hideEverySection(*bar);
}

std::optional<Screen> HIDEventManager::screenForClick() const {
    if (auto screen = ScreenGeometry::screenWithMouse()) return screen;
    if (auto screen = platform_.screens().mainScreen()) return screen;
    return ScreenGeometry::screenWithActiveMenuBar();
}

// While one of the application's menus is open it takes every press, as a Mac's menu tracking does: the press that
// chooses an entry, even one lying over the menu bar, and the press elsewhere that dismisses the menu act on the
// menu alone.
void HIDEventManager::handleMouseDown(const Event& event) {
    requireMainActor();
    if (!isStarted_ || RunLoop::main().isTracking()) return;
    const auto screen = screenForClick();
    if (!screen) return;
    pendingSecondaryContextMenuTask_.cancel();
    if (event.type() == EventType::rightMouseDown) {
        handleSecondaryContextMenu(*screen);
    } else if (event.type() == EventType::leftMouseDown) {
        if (!forwardApplicationMenuClick(*screen)) {
            const bool isDoubleClick = event.integerField(EventField::mouseEventClickState) >= 2;
            handleShowOnClick(*screen, event.flags(), isDoubleClick, MenuBarHitTests::unflippedPointerLocation());
            rehideOnOutsideClick(event, *screen);
        }
    } else {
        return;
    }
    suppressShowOnHoverAfterClick(event, *screen);
    hideMenuBarTooltip();
    if (noteActiveMenuBarDisplay()) applyEverySectionsDesiredState(std::nullopt);
}

bool HIDEventManager::noteActiveMenuBarDisplay() {
    const auto active = ScreenGeometry::screenWithActiveMenuBar();
    const std::optional<DisplayID> display = active ? std::optional(active->displayID) : std::nullopt;
    if (display == lastActiveMenuBarDisplayID_) return false;
    lastActiveMenuBarDisplayID_ = display;
    return true;
}

void HIDEventManager::applyEverySectionsDesiredState(const std::optional<Screen>& screen) const {
    MenuBarManager* const bar = menuBar();
    if (!bar) return;
    for (const auto& section : bar->sections()) section->applyDesiredState(screen);
}

bool HIDEventManager::forwardApplicationMenuClick(const Screen& screen) {
    if (!MenuBarHitTests::isMouseInsideMenuBar(screen)) return false;
    // An item's window, or the application's icon, is in front of any menu it overlaps: the click is the item's.
    if (isMouseOverMenuBarItemWindow() || isMouseInsideVisibleControlItem()) return false;
    const auto pointer = MenuBarHitTests::pointerLocation();
    const auto menuFrame = pointer ? MenuBarHitTests::applicationMenuItemFrame(*pointer) : std::nullopt;
    if (!menuFrame) return false;
    MenuBarManager* const bar = menuBar();
    const bool anyDividerCollapsed = bar && std::ranges::any_of(bar->sections(), [](const auto& section) {
        return section->name() != MenuBarSectionName::visible &&
               section->controlItem().state.get() == ControlItem::HidingState::hideSection;
    });
    if (!anyDividerCollapsed) return true;
    for (const WindowID window : onScreenItemWindows()) {
        const auto frame = bridging_.cgsGetScreenRectForWindow(window);
        if (!frame || frame->width() <= kMaximumItemWindowWidth || !frame->contains(*pointer)) continue;
        bar->zelBarPanel().close();
        hideEverySection(*bar);
        postApplicationMenuClick(*menuFrame);
        return true;
    }
    return true;
}

// The click the divider took, given to the application that owns the menu bar, at the middle of the menu.
void HIDEventManager::postApplicationMenuClick(const Rect& menuFrame) {
    const auto owner = platform_.workspace().menuBarOwningApplication();
    if (!owner) return;
    const WallInstant now = WallClock::now();
    if (lastAppMenuClickTime_ && now - *lastAppMenuClickTime_ < kApplicationMenuClickSpacing) return;
    lastAppMenuClickTime_ = now;
    const auto source = platform_.events().createEventSource(EventSourceStateID::hidSystem);
    if (!source) return;
    for (const EventType type : {EventType::leftMouseDown, EventType::leftMouseUp}) {
        platform_.events().post(source->mouseEvent(type, centre(menuFrame), MouseButton::left),
                               EventTapLocation::process(owner->processIdentifier));
    }
}

void HIDEventManager::rehideOnOutsideClick(const Event& event, const Screen& screen) {
    GeneralSettings& general = settings().general();
    if (!general.autoRehide.get() || general.rehideStrategy.get() != RehideStrategy::smart) return;
    MenuBarManager* const bar = menuBar();
    if (!bar || isOnOwnBarWindow(event, *bar)) return;
    if (!bar->isAnySectionShown() || MenuBarHitTests::isMouseInsideMenuBar(screen)) return;
    const SpaceID space = bridging_.windowServer().getActiveSpace();
    laterWork_.add(startTask(RunLoop::main(), rehideAfterOutsideClick(space)));
}

// The event's window is the visible divider's: a click on the application's icon. Only the application's own
// windows count as the event's window, and an event aimed at none matches a divider that has none. The divider's
// window is one of the application's own, so the window server is asked whose the event's window is only while
// the divider has none.
bool HIDEventManager::isOnOwnBarWindow(const Event& event, MenuBarManager& bar) const {
    MenuBarSection* const visible = bar.section(MenuBarSectionName::visible);
    if (!visible) return false;
    const std::optional<WindowID> divider = visible->controlItem().window.get();
    if (!divider) return !ownWindowOf(event);
    return windowUnderPointer(event) == divider;
}

std::optional<WindowID> HIDEventManager::ownWindowOf(const Event& event) const {
    const std::optional<WindowID> number = windowUnderPointer(event);
    if (!number) return std::nullopt;
    const auto window = WindowInfo::fromWindowID(bridging_, *number);
    if (!window || window->ownerPID != ::getpid()) return std::nullopt;
    return window->windowID;
}

}  // namespace vell
