/*
 * Brings a hidden section of the menu bar into view and takes it away again. A show goes to the
 * Zel bar or inline, depending on the settings, the room in the bar and whether the space is
 * fullscreen. Both routes, like a hide, write a desired state into the sections and call
 * applyDesiredState(), which works out the control item's actual state from it and from the
 * displays. The sections, the Zel bar panel and the last-show time are shared through the owning
 * manager, so a call on one section changes the others too.
 */
#include "Vell/MenuBar/MenuBarSection.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/Screens.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarScreens.h"
#include "Vell/Settings/DisplaySettingsManager.h"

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
bool keepsHiddenItemsShown(DisplaySettingsManager& displays) {
    const auto active = ScreenGeometry::screenWithActiveMenuBar();
    const auto withMouse = ScreenGeometry::screenWithMouse();
    // Either screen may be missing; there is then no shared display whose setting could be read,
    // and the items get hidden.
    if (!active || !withMouse || active->displayID != withMouse->displayID) return false;
    return displays.configuration(active->displayID).alwaysShowHiddenItems;
}

}  // namespace

void MenuBarSection::show(bool triggeredByHotkey) {
    requireMainActor();
    if (!isStarted_ || !isHidden()) return;
    // Recorded ahead of the status item check, so a show that stops there has still updated the
    // time.
    owner_.lastShowTimestamp.set(ContinuousClock::now());
    if (!controlItem_->isStatusItemVisible()) return;
    // Asked before any measuring: when the settings already choose the Zel bar, the room in the
    // menu bar does not matter.
    if (shouldUseZelBar()) {
        showInZelBar(triggeredByHotkey);
        return;
    }
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    // Room can only be measured on a screen, so without one the items are shown inline unchecked.
    if (!screen) {
        owner_.zelBarPanel().close();
        showInline();
        return;
    }
    switch (inlineSpaceCheck(*screen)) {
    case InlineSpaceResult::fits:
        // The panel may still be open from an earlier show; it is closed so the items do not
        // appear both there and inline.
        owner_.zelBarPanel().close();
        showInline();
        return;
    case InlineSpaceResult::fitsWithApplicationMenusHidden:
        if (owner_.isActiveSpaceFullscreen()) {
            diagLog_.info("Fullscreen space active; falling back to Vell Bar instead of hiding application menus");
            diagLog_.info(kNoRoomLine);
            showInZelBar(triggeredByHotkey);
            return;
        }
        diagLog_.info("Showing items inline by hiding the application menus");
        owner_.zelBarPanel().close();
        // The menus are hidden before the items expand, because the space check found that the
        // items fit only without them.
        owner_.hideApplicationMenus(false);
        showInline();
        return;
    case InlineSpaceResult::noRoom:
        diagLog_.info(kNoRoomLine);
        showInZelBar(triggeredByHotkey);
        return;
    }
}

// The hidden items stay off-screen; the bar shows the always-hidden section for it and the hidden one otherwise.
void MenuBarSection::showInZelBar(bool triggeredByHotkey) {
    for (const auto& section : owner_.sections()) {
        // Hiding the other sections here undoes an earlier inline show, so the same items are not
        // left in the menu bar as well.
        section->desiredState.set(section->name() == MenuBarSectionName::visible ? HidingState::showSection
                                                                                 : HidingState::hideSection);
        section->applyDesiredState();
    }
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    if (!screen) return;
    const MenuBarSectionName shown =
        name_ == MenuBarSectionName::alwaysHidden ? MenuBarSectionName::alwaysHidden : MenuBarSectionName::hidden;
    owner_.zelBarPanel().show(shown, *screen, triggeredByHotkey);
    startRehideTimer();
}

// The always-hidden section shows everything; the others everything but the always-hidden section.
void MenuBarSection::showInline() {
    for (const auto& section : owner_.sections()) {
        // Showing the hidden section sets the visible and hidden sections to shown and leaves the
        // always-hidden section in whatever state it had.
        if (name_ != MenuBarSectionName::alwaysHidden && section->name() == MenuBarSectionName::alwaysHidden) continue;
        section->desiredState.set(HidingState::showSection);
        section->applyDesiredState();
    }
    startRehideTimer();
}

void MenuBarSection::toggle(bool triggeredByHotkey) {
    requireMainActor();
    if (isHidden()) {
        show(triggeredByHotkey);
    } else {
        hide();
    }
}

void MenuBarSection::hide() {
    requireMainActor();
    // isHidden() looks at what the panel shows, so it has to be asked before the panel is closed
    // below.
    if (!isStarted_ || isHidden()) return;
    owner_.zelBarPanel().close();
    owner_.showOnHoverAllowed.set(true);
    for (const auto& section : owner_.sections()) {
        section->desiredState.set(HidingState::hideSection);
        section->applyDesiredState();
    }
    // Every section is hidden now, so no earlier show's timer may fire after a later show.
    for (const auto& section : owner_.sections()) section->cancelRehideTimer();
}

void MenuBarSection::applyDesiredState(std::optional<Screen> screen) {
    requireMainActor();
    if (!isStarted_) return;
    // A wish to show holds on any display, so no screen is looked up for it; only a wish to hide
    // can be overruled below.
    if (desiredState.get() == HidingState::showSection) {
        controlItem_->state.set(HidingState::showSection);
        return;
    }
    const auto target = hidingTarget(std::move(screen));
    // The display setting that keeps hidden items on show does not extend to the always-hidden
    // section, which is hidden whenever that is asked for.
    if (!target || name_ == MenuBarSectionName::alwaysHidden) {
        controlItem_->state.set(HidingState::hideSection);
        return;
    }
    // Only the control item's state changes here. desiredState keeps saying hideSection even when
    // the items stay shown, and isHidden() relies on that difference.
    const bool staysShown = keepsHiddenItemsShown(displays_) && !usesZelBarOn(ScreenGeometry::displayID(*target));
    controlItem_->state.set(staysShown ? HidingState::showSection : HidingState::hideSection);
}

}  // namespace vell
