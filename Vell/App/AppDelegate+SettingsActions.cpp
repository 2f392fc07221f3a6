#include "Vell/App/AppDelegate.h"

#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/AppSettings.h"

namespace vell {

namespace {

// Shown as a hotkey shows it, so the Zel bar's hotkey location applies; a section left shown keeps hover from
// hiding it.
void toggleSection(MenuBarManager& manager, MenuBarSectionName name) {
    MenuBarSection* section = manager.section(name);
    if (!section) return;
    if (section->isHidden()) {
        section->show(true);
    } else {
        section->hide();
    }
    if (!section->isHidden()) manager.showOnHoverAllowed.set(false);
}

}  // namespace

void AppDelegate::performSettingsURIAction(SettingsURIAction action) {
    MenuBarManager* manager = appState_->menuBarManager();
    switch (action) {
    case SettingsURIAction::toggleHidden:
        if (manager) toggleSection(*manager, MenuBarSectionName::hidden);
        break;
    case SettingsURIAction::toggleAlwaysHidden:
        if (manager) toggleSection(*manager, MenuBarSectionName::alwaysHidden);
        break;
    case SettingsURIAction::search:
        if (!manager) break;
        if (manager->searchPanel().isShown.get()) {
            manager->searchPanel().close();
        } else {
            manager->searchPanel().show(std::nullopt);
        }
        break;
    case SettingsURIAction::toggleVellbar:
        appState_->settings().displaySettings().toggleZelBarForActiveDisplay();
        break;
    case SettingsURIAction::toggleApplicationMenus:
        if (!manager) break;
        if (manager->isHidingApplicationMenus.get()) {
            manager->showApplicationMenus();
        } else {
            manager->hideApplicationMenus(true);
        }
        break;
    case SettingsURIAction::openSettings:
        openSettingsFromReopen();
        break;
    }
}

}  // namespace vell
