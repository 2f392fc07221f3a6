#include "Vell/Input/HIDEvents/HIDEventManager.h"

#include "Platform/Platform.h"
#include "Platform/Screens/Screen.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/UIElement.h"
#include "Vell/Foundation/MenuBarHitTests.h"
#include "Vell/ItemManager/Clicks/ItemAccessibility.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSection.h"

#include <unistd.h>

namespace vell {

namespace {

using lorvick::AXError;
using lorvick::Role;
using lorvick::UIElement;

constexpr char kSystemUIServer[] = "com.apple.systemuiserver";
constexpr char kWindowServerName[] = "WindowServer";

std::optional<UIElement> elementAt(Point pointer) {
    try {
        return UIElement::systemWideElement().elementAtPosition(static_cast<float>(pointer.x),
                                                                static_cast<float>(pointer.y));
    } catch (const AXError&) {
        return std::nullopt;
    }
}

// Parts of the menu bar itself are never another application's interface; an element that hides its role is.
bool isForeignRole(const UIElement& element) {
    try {
        const auto role = element.role();
        return !role || (*role != Role::menuBar && *role != Role::menu && *role != Role::menuItem &&
                         *role != Role::menuBarItem);
    } catch (const AXError&) {
        return true;
    }
}

bool isSystemUIServer(Workspace& workspace, ProcessID process) {
    const auto application = workspace.runningApplication(process);
    return application && application->bundleIdentifier == kSystemUIServer;
}

// On the application menus, or, when they cannot be told, on their estimate.
bool isOnApplicationMenus(const Screen& screen) {
    const auto onMenus = MenuBarHitTests::isMouseInsideApplicationMenu(screen);
    if (onMenus) return *onMenus;
    return MenuBarHitTests::isMouseInsideEstimatedApplicationMenu(screen);
}

}  // namespace

bool isWindowServerProcess(Workspace& workspace, ProcessID processIdentifier) {
    return workspace.processName(processIdentifier) == kWindowServerName;
}

bool HIDEventManager::isMouseInsideVisibleControlItem() const {
    const MenuBarManager* bar = menuBar();
    MenuBarSection* const visible = bar ? bar->section(MenuBarSectionName::visible) : nullptr;
    if (!visible) return false;
    const auto frame = visible->controlItem().currentWindowFrame();
    const auto pointer = MenuBarHitTests::unflippedPointerLocation();
    return frame && pointer && frame->contains(*pointer);
}

bool HIDEventManager::isCursorOverForeignUIElement() const {
    const auto pointer = MenuBarHitTests::pointerLocation();
    if (!pointer) return false;
    const auto element = elementAt(*pointer);
    if (!element) return false;
    const auto process = ItemAccessibility::processOf(*element);
    if (!process || *process <= 0 || *process == ::getpid()) return false;
    Workspace& workspace = platform_.workspace();
    if (isSystemUIServer(workspace, *process) || isWindowServerProcess(workspace, *process)) return false;
    return isForeignRole(*element);
}

// What the pointer is over is asked from the cheapest answer on: the frames kept of the items and the application's
// icon before the application menus' accessibility elements and the window list, which only a pointer over none of
// them needs.
bool HIDEventManager::isMouseInsideEmptyMenuBarSpace(const Screen& screen) const {
    if (!MenuBarHitTests::isMouseInsideMenuBar(screen)) return false;
    if (MenuBarHitTests::isMouseInsideNotch(screen)) return false;
    if (isMouseOverMenuBarItemWindow() || isMouseInsideVisibleControlItem()) return false;
    if (isOnApplicationMenus(screen)) return false;
    const auto pointer = MenuBarHitTests::pointerLocation();
    return !pointer || !isOverLiveItemWindow(*pointer);
}

}  // namespace vell
