/*
 * Runs the action behind a pressed hotkey. perform picks the branch, and the branches drive the
 * menu bar manager, the settings or the app state. The manager may be null, in which case the
 * branches that need it do nothing. Switching automatic rehiding or zen mode also posts a
 * notification, worded from the state read back after the switch.
 */
#include "Vell/Input/HotkeyAction.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/MenuText.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppSettings.h"

namespace vell {

namespace {

constexpr const char* kFeedbackIdentifier = "HotkeyToggleFeedback";

// Holds the app state weakly because the detached task may run after it is gone; once locked, it
// stays alive until the awaited request finishes.
Task<void> requestNotificationAuthorization(std::weak_ptr<AppState> weakAppState) {
    if (const auto appState = weakAppState.lock()) co_await appState->userNotificationManager().requestAuthorization();
}

// Asks for leave to notify without waiting for the answer, and shows the text at once; a newer feedback takes
// the place of the one before.
void sendFeedback(AppState& appState, std::string_view english) {
    startTask(RunLoop::main(), requestNotificationAuthorization(appState.weak_from_this())).detach();
    appState.userNotificationManager().add({kFeedbackIdentifier, MenuText::localized(english), "", {}});
}

void toggleSection(MenuBarManager& manager, MenuBarSectionName name) {
    manager.toggle(name, true);
    // Read after the toggle, so it tells the new state: a section that has just been shown turns
    // show-on-hover off, one that has just been hidden leaves the flag as it was.
    if (!manager.isHidden(name)) manager.showOnHoverAllowed.set(false);
}

}  // namespace

void perform(HotkeyAction action, AppState& appState) {
    MenuBarManager* const manager = appState.menuBarManager();
    switch (action) {
    case HotkeyAction::toggleHiddenSection:
        if (manager) toggleSection(*manager, MenuBarSectionName::hidden);
        return;
    case HotkeyAction::toggleAlwaysHiddenSection:
        if (manager) toggleSection(*manager, MenuBarSectionName::alwaysHidden);
        return;
    case HotkeyAction::searchMenuBarItems:
        if (!manager) return;
        if (manager->searchPanel().isShown.get()) {
            manager->searchPanel().close();
        } else {
            manager->searchPanel().show(std::nullopt);
        }
        return;
    case HotkeyAction::enableZelBar:
        appState.settings().displaySettings().toggleZelBarForActiveDisplay();
        return;
    case HotkeyAction::toggleApplicationMenus:
        if (!manager) return;
        if (manager->isHidingApplicationMenus.get()) {
            manager->showApplicationMenus();
        } else {
            manager->hideApplicationMenus(true);
        }
        return;
    case HotkeyAction::toggleAutoRehide: {
        // Bound by reference, so that set changes the setting itself and the second get below
        // reads the new value.
        auto& autoRehide = appState.settings().general().autoRehide;
        autoRehide.set(!autoRehide.get());
        sendFeedback(appState, autoRehide.get() ? "Automatic rehiding is on" : "Automatic rehiding is off");
        return;
    }
    case HotkeyAction::toggleZenMode:
        // Zen mode's owner hears the request and switches it before this reads the outcome.
        appState.performHotkeyAction(action);
        // Without a manager the request has still been passed on, but there is no state to report.
        if (manager) sendFeedback(appState, manager->isZenModeActive.get() ? "Zen mode is on" : "Zen mode is off");
        return;
    case HotkeyAction::profileApply:
    case HotkeyAction::openMenuBarItem:
        return;
    }
}

}  // namespace vell
