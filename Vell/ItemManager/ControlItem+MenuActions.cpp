/*
 * Carries out the choices of the control item's menu. An action arrives as a name, is looked up in
 * a table and runs as a member function with the menu item as sender, whose represented object
 * carries the section or profile chosen. The handlers that need the application state lock a weak
 * pointer first and do nothing once it is gone.
 */
#include "Vell/ItemManager/ControlItem.h"

#include "Platform/AppKit/MenuItem.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Settings/AppSettings.h"

#include <map>

namespace vell {

namespace {

// Reads the profile's file and applies it, marking it active first; a file that cannot be read or decoded
// leaves everything as it was.
Task<void> loadAndApplyProfile(std::weak_ptr<AppState> weakAppState, UUID id) {
    // The task is detached and may run after the menu action has returned, so it takes a weak
    // pointer and locks it here. The lock then keeps the state, and the profile manager referred
    // to below, alive to the end.
    const auto appState = weakAppState.lock();
    if (!appState) co_return;
    ProfileManager& profileManager = appState->profileManager();
    try {
        // Loading comes before switching, so a read or decoding error leaves before the switch
        // starts. Other exceptions are not caught here.
        const Profile profile = profileManager.loadProfile(id);
        profileManager.switchToProfile(id, profile, appState);
    } catch (const ProfileReadError&) {
    } catch (const ProfileDecodingError&) {
    }
}

}  // namespace

bool ControlItem::tryToPerform(std::string_view action, const MenuItem& sender) {
    using Action = void (ControlItem::*)(const MenuItem&);
    // Names must match exactly, including the trailing colon where there is one. A new menu action
    // needs an entry here, or the caller gets false and nothing runs.
    static const std::map<std::string_view, Action> kActions{
        {"applyProfileFromMenu:", &ControlItem::applyProfileFromMenu},
        {"checkForUpdates", &ControlItem::checkForUpdates},
        {"disableAllTriggerFeatureFlags", &ControlItem::disableAllTriggerFeatureFlags},
        {"openDonateURL", &ControlItem::openDonateURL},
        {"restartFromMenu", &ControlItem::restartFromMenu},
        {"showSearchPanel", &ControlItem::showSearchPanel},
        {"toggleMenuBarSectionFor:", &ControlItem::toggleMenuBarSection},
    };
    const auto found = kActions.find(action);
    if (found == kActions.end()) return false;
    (this->*found->second)(sender);
    return true;
}

// The menu offers only enabled sections, so unlike a click this does not ask.
void ControlItem::toggleMenuBarSection(const MenuItem& sender) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the check
    // below covers both a wrong payload and a null section.
    MenuBarSection* const* section = std::any_cast<MenuBarSection*>(&sender.representedObject);
    if (section && *section) (*section)->toggle(false);
}

void ControlItem::showSearchPanel(const MenuItem& /*sender*/) {
    const auto appState = appState_.lock();
    MenuBarManager* manager = appState ? appState->menuBarManager() : nullptr;
    if (manager) manager->searchPanel().show(std::nullopt);
}

void ControlItem::disableAllTriggerFeatureFlags(const MenuItem& /*sender*/) {
    if (const auto appState = appState_.lock()) appState->settings().triggers().featureFlags().disableAll();
}

void ControlItem::applyProfileFromMenu(const MenuItem& sender) {
    const UUID* id = std::any_cast<UUID>(&sender.representedObject);
    const auto appState = appState_.lock();
    if (!id || !appState) return;
    // Asked before any file is read; a refused choice ends here and starts no task.
    if (!appState->profileManager().acceptsMenuChoice(*id)) return;
    startTask(RunLoop::main(), loadAndApplyProfile(appState, *id)).detach();
}

void ControlItem::checkForUpdates(const MenuItem& /*sender*/) {
    if (const auto appState = appState_.lock()) appState->updatesManager().checkForUpdates();
}

void ControlItem::openDonateURL(const MenuItem& /*sender*/) {
    if (const auto& url = dependencies_.constants.donateURL()) dependencies_.workspace.openURL(url->absoluteString());
}

void ControlItem::restartFromMenu(const MenuItem& /*sender*/) {
    if (const auto appState = appState_.lock()) appState->relaunch();
}

}  // namespace vell
