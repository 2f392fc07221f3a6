/*
 * Carries out the choices a person makes in the application's menus: applying a saved profile and
 * opening the search panel. profilesMenu puts a profile's id on its menu item, and
 * applyProfileFromMenu takes such an id and loads the profile in a task on the main run loop.
 */
#include "Vell/App/AppState.h"

#include "Platform/AppKit/Menu.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Foundation/MenuText.h"

namespace vell {

namespace {

// Reads the profile's file and applies it, marking it active first; a file that cannot be read or decoded leaves
// everything as it was and is reported.
Task<void> loadAndApplyProfile(std::weak_ptr<AppState> weakState, UUID id, ApplicationActions::ProfileFailure onFailure) {
    // Locked once and held to the end, so the state cannot go away between reading the profile and
    // applying it. If it has already gone, the choice is dropped without a report.
    const auto appState = weakState.lock();
    if (!appState) co_return;
    ProfileManager& profileManager = appState->profileManager();
    std::string failure;
    try {
        const Profile profile = profileManager.loadProfile(id);
        profileManager.switchToProfile(id, profile);
    } catch (const ProfileReadError& error) {
        failure = error.what();
    } catch (const ProfileDecodingError& error) {
        failure = error.what();
    }
    // Reported after the handlers have finished, so an exception from onFailure is not caught here
    // as a profile error. Errors of other types pass out of the task.
    if (!failure.empty() && onFailure) onFailure(failure);
}

}  // namespace

std::shared_ptr<Menu> AppState::profilesMenu(Responder* target) const {
    const std::vector<ProfileMetadata> profiles = profileManager_->profiles.get();
    // No profiles gives a null menu and not an empty one, so callers must check.
    if (profiles.empty()) return nullptr;
    const std::optional<UUID> activeProfileID = profileManager_->activeProfileID.get();
    auto submenu = std::make_shared<Menu>(MenuText::localized("Profiles"));
    for (const ProfileMetadata& profile : profiles) {
        // With no active profile the optional is empty and equals no id, so each item is off.
        submenu->addItem({.title = profile.name,
                          .action = "applyProfileFromMenu:",
                          .target = target,
                          .representedObject = profile.id,
                          .state = profile.id == activeProfileID ? ControlStateValue::on : ControlStateValue::off});
    }
    return submenu;
}

void AppState::applyProfileFromMenu(const UUID& id, ProfileFailure onFailure) {
    // A refused choice ends here without calling onFailure.
    if (!profileManager_->acceptsMenuChoice(id)) return;
    // The task gets a weak pointer because the state keeps the task in its own set; a strong one
    // would make the two keep each other alive.
    profileChoiceTasks_.add(startTask(RunLoop::main(), loadAndApplyProfile(weak_from_this(), id, std::move(onFailure))));
}

void AppState::showSearchPanel() {
    if (menuBarManager_) menuBarManager_->searchPanel().show(std::nullopt);
}

}  // namespace vell
