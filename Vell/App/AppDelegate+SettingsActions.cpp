/*
 * Carries out the action a settings URL asks for: five are translated into hotkey actions for the
 * application state, while opening the settings takes the delegate's own reopen path.
 */
#include "Vell/App/AppDelegate.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/Input/HotkeyAction.h"

namespace vell {

// The actions a hotkey also has work as the hotkey does.
void AppDelegate::performSettingsURIAction(SettingsURIAction action) {
    requireMainActor();
    // There is no default case, so a compiler that checks enumerators can point here when an
    // action is added.
    switch (action) {
    case SettingsURIAction::toggleHidden:
        appState_->perform(HotkeyAction::toggleHiddenSection);
        break;
    case SettingsURIAction::toggleAlwaysHidden:
        appState_->perform(HotkeyAction::toggleAlwaysHiddenSection);
        break;
    case SettingsURIAction::search:
        appState_->perform(HotkeyAction::searchMenuBarItems);
        break;
    case SettingsURIAction::toggleVellbar:
        appState_->perform(HotkeyAction::enableZelBar);
        break;
    case SettingsURIAction::toggleApplicationMenus:
        appState_->perform(HotkeyAction::toggleApplicationMenus);
        break;
    case SettingsURIAction::openSettings:
        // Returns before the window is open, since the opening waits in a task.
        openSettingsFromReopen();
        break;
    }
}

}  // namespace vell
