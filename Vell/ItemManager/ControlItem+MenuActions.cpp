#include "Vell/ItemManager/ControlItem.h"

#include "Platform/AppKit/MenuItem.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/App/AppState.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Settings/AppSettings.h"

#include <fstream>
#include <map>
#include <sstream>

namespace vell {

namespace {

// The profile's file, whole; none when it cannot be read.
std::optional<std::string> contentsOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (stream.bad()) return std::nullopt;
    return std::move(contents).str();
}

// The profile in the file; none when the file cannot be read or does not decode.
std::optional<Profile> readProfile(const ProfileManager& profileManager, const UUID& id) {
    const auto contents = contentsOf(profileManager.profileFile(id));
    if (!contents) return std::nullopt;
    try {
        return profileManager.decoder().decode(*contents);
    } catch (const ProfileDecodingError&) {
        return std::nullopt;
    }
}

// Reads the profile's file and applies it, marking it active first; a file that cannot be read or decoded
// leaves everything as it was.
Task<void> loadAndApplyProfile(std::weak_ptr<AppState> weakAppState, UUID id) {
    const auto appState = weakAppState.lock();
    if (!appState) co_return;
    ProfileManager& profileManager = appState->profileManager();
    const std::optional<Profile> profile = readProfile(profileManager, id);
    if (!profile) co_return;
    const std::optional<UUID> previousProfileID = profileManager.activeProfileID.get();
    profileManager.activeProfileID.set(id);
    profileManager.applyProfile(*profile, appState, previousProfileID, false);
}

}  // namespace

bool ControlItem::tryToPerform(std::string_view action, const MenuItem& sender) {
    using Action = void (ControlItem::*)(const MenuItem&);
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
    MenuBarSection* const* section = std::any_cast<MenuBarSection*>(&sender.representedObject);
    if (!section || !*section) return;
    if ((*section)->isHidden()) {
        (*section)->show(false);
    } else {
        (*section)->hide();
    }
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
    const ProfileManager& profileManager = appState->profileManager();
    if (profileManager.isApplyingLayout() || profileManager.activeProfileID.get() == *id) return;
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
