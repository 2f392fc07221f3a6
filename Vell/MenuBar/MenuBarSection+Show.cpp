#include "Vell/MenuBar/MenuBarSection.h"

#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarScreens.h"
#include "Vell/Settings/AppSettings.h"

namespace vell {

namespace {

using HidingState = ControlItem::HidingState;

constexpr char kNoRoomLine[] = "Not enough space to show items inline, falling back to Vell Bar";

// Where a hide is applied: the screen given, the one with the pointer, the active menu bar's, the main one.
std::optional<Screen> hidingTarget(std::optional<Screen> given) {
    if (given) return given;
    if (auto screen = ScreenGeometry::screenWithMouse()) return screen;
    return MenuBarScreens::activeMenuBarScreenElseMain();
}

// Hidden items stay shown where the pointer and the active menu bar share a display that always shows them.
bool keepsHiddenItemsShown(AppState& appState) {
    const auto active = ScreenGeometry::screenWithActiveMenuBar();
    const auto withMouse = ScreenGeometry::screenWithMouse();
    if (!active || !withMouse || active->displayID != withMouse->displayID) return false;
    return appState.settings().displaySettings().configuration(active->displayID).alwaysShowHiddenItems;
}

}  // namespace

void MenuBarSection::show(bool triggeredByHotkey) {
    const auto appState = lockedAppState();
    MenuBarManager* manager = appState ? appState->menuBarManager() : nullptr;
    if (!manager || !isHidden()) return;
    manager->lastShowTimestamp.set(ContinuousClock::now());
    if (!controlItem_->storage().statusItem().isVisible()) return;
    if (shouldUseZelBar()) {
        showInZelBar(*manager, triggeredByHotkey);
        return;
    }
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    if (!screen) {
        manager->zelBarPanel().close();
        showInline(*manager);
        return;
    }
    switch (inlineSpaceCheck(*screen)) {
    case InlineSpaceResult::fits:
        manager->zelBarPanel().close();
        showInline(*manager);
        return;
    case InlineSpaceResult::fitsWithApplicationMenusHidden:
        if (appState->activeSpace.get().isFullscreen) {
            diagLog_.info("Fullscreen space active; falling back to Vell Bar instead of hiding application menus");
            diagLog_.info(kNoRoomLine);
            showInZelBar(*manager, triggeredByHotkey);
            return;
        }
        diagLog_.info("Showing items inline by hiding the application menus");
        manager->zelBarPanel().close();
        manager->hideApplicationMenus(false);
        showInline(*manager);
        return;
    case InlineSpaceResult::noRoom:
        diagLog_.info(kNoRoomLine);
        showInZelBar(*manager, triggeredByHotkey);
        return;
    }
}

// The hidden items stay off-screen; the bar shows the always-hidden section for it and the hidden one otherwise.
void MenuBarSection::showInZelBar(MenuBarManager& manager, bool triggeredByHotkey) {
    for (const auto& section : manager.sections()) {
        section->desiredState.set(section->name() == MenuBarSectionName::visible ? HidingState::showSection
                                                                                 : HidingState::hideSection);
        section->applyDesiredState();
    }
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    if (!screen) return;
    const MenuBarSectionName shown =
        name_ == MenuBarSectionName::alwaysHidden ? MenuBarSectionName::alwaysHidden : MenuBarSectionName::hidden;
    manager.zelBarPanel().show(shown, *screen, triggeredByHotkey);
    startRehideTimer();
}

// The always-hidden section shows everything; the others everything but the always-hidden section.
void MenuBarSection::showInline(MenuBarManager& manager) {
    for (const auto& section : manager.sections()) {
        if (name_ != MenuBarSectionName::alwaysHidden && section->name() == MenuBarSectionName::alwaysHidden) continue;
        section->desiredState.set(HidingState::showSection);
        section->applyDesiredState();
    }
    startRehideTimer();
}

void MenuBarSection::toggle(bool triggeredByHotkey) {
    if (isHidden()) {
        show(triggeredByHotkey);
    } else {
        hide();
    }
}

void MenuBarSection::hide() {
    MenuBarManager* owner = manager();
    if (!owner || isHidden()) return;
    owner->zelBarPanel().close();
    owner->showOnHoverAllowed.set(true);
    for (const auto& section : owner->sections()) {
        section->desiredState.set(HidingState::hideSection);
        section->applyDesiredState();
    }
    // Every section is hidden now, so no earlier show's timer may fire after a later show.
    for (const auto& section : owner->sections()) section->cancelRehideTimer();
}

void MenuBarSection::applyDesiredState(std::optional<Screen> screen) {
    const auto appState = lockedAppState();
    if (!appState) return;
    if (desiredState.get() == HidingState::showSection) {
        controlItem_->state.set(HidingState::showSection);
        return;
    }
    const auto target = hidingTarget(std::move(screen));
    if (!target || name_ == MenuBarSectionName::alwaysHidden) {
        controlItem_->state.set(HidingState::hideSection);
        return;
    }
    const bool staysShown =
        keepsHiddenItemsShown(*appState) && !usesZelBarOn(*appState, ScreenGeometry::displayID(*target));
    controlItem_->state.set(staysShown ? HidingState::showSection : HidingState::hideSection);
}

}  // namespace vell
