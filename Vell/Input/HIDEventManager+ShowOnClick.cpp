#include "Vell/Input/HIDEventManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/SectionControl.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/ZelBar/ZelBarPanel.h"

namespace vell {

namespace {

// Runs once the event handler has returned, as the person's click is still being delivered.
void onMainLoop(std::function<void()> change) { RunLoop::main().post(std::move(change)); }

// The sections, for as long as the application state has its menu-bar manager.
SectionControl* sectionsOf(const std::shared_ptr<AppState>& state) { return state ? state->menuBarManager() : nullptr; }

// Toggles the named section later, as the click that asked for it ends, when it is enabled then.
void toggleLater(const std::shared_ptr<AppState>& state, MenuBarSectionName name) {
    onMainLoop([weakState = std::weak_ptr(state), name] {
        SectionControl* const sections = sectionsOf(weakState.lock());
        if (sections && sections->isEnabled(name)) sections->toggle(name, false);
    });
}

// A double click shows the always-hidden section when it may. Otherwise its first click's show normally still
// stands and the second click leaves it; but when that show was undone in between (a scroll, a hotkey), the
// second click is the person asking again, and shows the hidden section anew.
void doubleClickLater(const std::shared_ptr<AppState>& state, bool showsAlwaysHidden, bool firstClickShowed) {
    onMainLoop([weakState = std::weak_ptr(state), showsAlwaysHidden, firstClickShowed] {
        SectionControl* const sections = sectionsOf(weakState.lock());
        if (!sections) return;
        if (showsAlwaysHidden && sections->isEnabled(MenuBarSectionName::alwaysHidden)) {
            sections->toggle(MenuBarSectionName::alwaysHidden, false);
            return;
        }
        if (firstClickShowed && sections->isEnabled(MenuBarSectionName::hidden) &&
            sections->isHidden(MenuBarSectionName::hidden)) {
            sections->show(MenuBarSectionName::hidden, false);
        }
    });
}

}  // namespace

void HIDEventManager::handleShowOnClick(AppState& state, const Screen& screen, EventFlags modifierFlags,
                                        bool isDoubleClick, std::optional<Point> location) {
    GeneralSettings& general = state.settings().general();
    if (!general.showOnClick.get()) return;
    // A Command-press in the bar starts the system's drag of an item, which lifts the item from under the
    // pointer: it is no click in empty space.
    if (hasAll(modifierFlags, EventFlags::command)) return;
    if (onScreenItemWindows().empty()) {
        log_.debug("handleShowOnClick: suppressing, no menu bar items on-screen for active space");
        return;
    }
    if (!isMouseInsideEmptyMenuBarSpace(state, screen)) return;
    if (isCursorOverForeignUIElement()) {
        log_.debug("handleShowOnClick: suppressing, cursor over foreign UI element");
        return;
    }
    MenuBarManager* const bar = state.menuBarManager();
    if (!bar) return;
    const std::shared_ptr<AppState> shared = state.shared_from_this();
    if (isDoubleClick) {
        doubleClickLater(shared, general.showOnDoubleClick.get(), lastPlainClickShowed_);
        lastPlainClickShowed_ = false;
        return;
    }
    if (hasAll(modifierFlags, EventFlags::control)) {
        handleSecondaryContextMenu(state, screen);
        return;
    }
    const SectionControl& sections = *bar;
    const bool alwaysHiddenEnabled = sections.isEnabled(MenuBarSectionName::alwaysHidden);
    if (hasAll(modifierFlags, EventFlags::option)) {
        if (!state.settings().advanced().useOptionClickToShowAlwaysHiddenSection.get()) return;
        if (alwaysHiddenEnabled) toggleLater(shared, MenuBarSectionName::alwaysHidden);
        return;
    }
    if (!sections.isEnabled(MenuBarSectionName::hidden)) return;
    if (bar->zelBarPanel().currentSection() == MenuBarSectionName::alwaysHidden) {
        disarmShowOnClickGuard();
        onMainLoop([weakState = std::weak_ptr(shared)] {
            if (SectionControl* const current = sectionsOf(weakState.lock())) {
                current->hide(MenuBarSectionName::alwaysHidden);
            }
        });
        return;
    }
    // The first click of a double click shows the hidden section; the guard keeps the second from hiding it.
    const bool aboutToShow = sections.isHidden(MenuBarSectionName::hidden);
    lastPlainClickShowed_ = aboutToShow;
    if (general.showOnDoubleClick.get() && aboutToShow && alwaysHiddenEnabled && location) {
        armShowOnClickGuard(screen, *location);
    } else {
        disarmShowOnClickGuard();
    }
    toggleLater(shared, MenuBarSectionName::hidden);
}

}  // namespace vell
