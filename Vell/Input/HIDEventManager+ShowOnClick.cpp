#include "Vell/Input/HIDEventManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/MenuBar/MenuBarSection.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/ZelBar/ZelBarPanel.h"

namespace vell {

namespace {

// Runs once the event handler has returned, as the person's click is still being delivered.
void onMainLoop(std::function<void()> change) { RunLoop::main().post(std::move(change)); }

// Toggles the named section later, as the click that asked for it ends; the section is looked up again then.
void toggleLater(const std::shared_ptr<AppState>& state, MenuBarSectionName name) {
    onMainLoop([weakState = std::weak_ptr(state), name] {
        const auto current = weakState.lock();
        MenuBarManager* const bar = current ? current->menuBarManager() : nullptr;
        MenuBarSection* const section = bar ? bar->section(name) : nullptr;
        if (section && section->isEnabled()) section->toggle(false);
    });
}

// A double click shows the always-hidden section when it may. Otherwise its first click's show normally still
// stands and the second click leaves it; but when that show was undone in between (a scroll, a hotkey), the
// second click is the person asking again, and shows the hidden section anew.
void doubleClickLater(const std::shared_ptr<AppState>& state, bool showsAlwaysHidden, bool firstClickShowed) {
    onMainLoop([weakState = std::weak_ptr(state), showsAlwaysHidden, firstClickShowed] {
        const auto current = weakState.lock();
        MenuBarManager* const bar = current ? current->menuBarManager() : nullptr;
        if (!bar) return;
        MenuBarSection* const alwaysHidden = bar->section(MenuBarSectionName::alwaysHidden);
        if (showsAlwaysHidden && alwaysHidden && alwaysHidden->isEnabled()) {
            alwaysHidden->toggle(false);
            return;
        }
        MenuBarSection* const hidden = bar->section(MenuBarSectionName::hidden);
        if (firstClickShowed && hidden && hidden->isEnabled() && hidden->isHidden()) hidden->show(false);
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
    MenuBarSection* const alwaysHidden = bar->section(MenuBarSectionName::alwaysHidden);
    if (hasAll(modifierFlags, EventFlags::option)) {
        if (!state.settings().advanced().useOptionClickToShowAlwaysHiddenSection.get()) return;
        if (alwaysHidden && alwaysHidden->isEnabled()) toggleLater(shared, MenuBarSectionName::alwaysHidden);
        return;
    }
    MenuBarSection* const hidden = bar->section(MenuBarSectionName::hidden);
    if (!hidden || !hidden->isEnabled()) return;
    if (alwaysHidden && bar->zelBarPanel().currentSection() == MenuBarSectionName::alwaysHidden) {
        disarmShowOnClickGuard();
        onMainLoop([weakState = std::weak_ptr(shared)] {
            const auto current = weakState.lock();
            MenuBarManager* const manager = current ? current->menuBarManager() : nullptr;
            if (MenuBarSection* section = manager ? manager->section(MenuBarSectionName::alwaysHidden) : nullptr) {
                section->hide();
            }
        });
        return;
    }
    // The first click of a double click shows the hidden section; the guard keeps the second from hiding it.
    const bool aboutToShow = hidden->isHidden();
    lastPlainClickShowed_ = aboutToShow;
    if (general.showOnDoubleClick.get() && aboutToShow && alwaysHidden && alwaysHidden->isEnabled() && location) {
        armShowOnClickGuard(screen, *location);
    } else {
        disarmShowOnClickGuard();
    }
    toggleLater(shared, MenuBarSectionName::hidden);
}

}  // namespace vell
