#include "Vell/App/AppDelegate.h"

#include "Vell/Input/HotkeyAction.h"

namespace vell {

// The actions a hotkey also has work as the hotkey does.
void AppDelegate::performSettingsURIAction(SettingsURIAction action) {
    switch (action) {
    case SettingsURIAction::toggleHidden:
        perform(HotkeyAction::toggleHiddenSection, *appState_);
        break;
    case SettingsURIAction::toggleAlwaysHidden:
        perform(HotkeyAction::toggleAlwaysHiddenSection, *appState_);
        break;
    case SettingsURIAction::search:
        perform(HotkeyAction::searchMenuBarItems, *appState_);
        break;
    case SettingsURIAction::toggleVellbar:
        perform(HotkeyAction::enableZelBar, *appState_);
        break;
    case SettingsURIAction::toggleApplicationMenus:
        perform(HotkeyAction::toggleApplicationMenus, *appState_);
        break;
    case SettingsURIAction::openSettings:
        openSettingsFromReopen();
        break;
    }
}

}  // namespace vell
