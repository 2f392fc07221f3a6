#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/MenuItem.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Task.h"
#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarScreens.h"

#include <map>

namespace vell {

namespace {

// Reads the profile's file and applies it, marking it active first. A file that cannot be read or decoded
// leaves the active profile as it was and is logged, while the manager is there to log it.
Task<void> loadAndApplyProfile(std::weak_ptr<const bool> managerAlive, const DiagLog* managerLog,
                               std::weak_ptr<AppState> weakAppState, UUID id) {
    const auto appState = weakAppState.lock();
    if (!appState) co_return;
    ProfileManager& profileManager = appState->profileManager();
    std::string failure;
    try {
        const Profile profile = profileManager.loadProfile(id);
        profileManager.switchToProfile(id, profile, appState);
    } catch (const ProfileReadError& error) {
        failure = error.what();
    } catch (const ProfileDecodingError& error) {
        failure = error.what();
    }
    if (!failure.empty() && !managerAlive.expired()) {
        managerLog->error("Failed to apply profile " + id.string() + ": " + failure);
    }
}

}  // namespace

bool MenuBarManager::tryToPerform(std::string_view action, const MenuItem& sender) {
    using Action = void (MenuBarManager::*)(const MenuItem&);
    static const std::map<std::string_view, Action> kActions{
        {"applyProfileFromMenu:", &MenuBarManager::applyProfileFromMenu},
        {"quitFromSecondaryContextMenu", &MenuBarManager::quitFromSecondaryContextMenu},
        {"restartFromSecondaryContextMenu", &MenuBarManager::restartFromSecondaryContextMenu},
        {"showAppearanceEditorPanel", &MenuBarManager::showAppearanceEditorPanel},
        {"showLayoutEditorPanel", &MenuBarManager::showLayoutEditorPanel},
    };
    const auto found = kActions.find(action);
    if (found == kActions.end()) return false;
    (this->*found->second)(sender);
    return true;
}

void MenuBarManager::showAppearanceEditorPanel(const MenuItem& /*sender*/) {
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    if (!screen) return;
    appearanceEditorPanel_.show(*screen, [this] { appearanceEditorPanel_.close(); });
}

void MenuBarManager::showLayoutEditorPanel(const MenuItem& /*sender*/) {
    const auto screen = MenuBarScreens::activeMenuBarScreenElseMain();
    if (!screen) return;
    layoutEditorPanel_.show(*screen, [this] { layoutEditorPanel_.close(); });
}

void MenuBarManager::applyProfileFromMenu(const MenuItem& sender) {
    const UUID* id = std::any_cast<UUID>(&sender.representedObject);
    const auto appState = appState_.lock();
    if (!id || !appState) return;
    if (!appState->profileManager().acceptsMenuChoice(*id)) return;
    startTask(RunLoop::main(), loadAndApplyProfile(alive_, &diagLog_, appState, *id)).detach();
}

void MenuBarManager::performInDefaultMode(std::function<void()> work) {
    RunLoop::main().post(std::move(work), RunLoopMode::defaultMode);
}

// The normal termination path follows, through the application's delegate.
void MenuBarManager::quitFromSecondaryContextMenu(const MenuItem& /*sender*/) {
    performInDefaultMode([] { Application::shared().sendAction("terminate:", nullptr, MenuItem{}); });
}

void MenuBarManager::restartFromSecondaryContextMenu(const MenuItem& /*sender*/) {
    performInDefaultMode([alive = std::weak_ptr<const bool>(alive_), this] {
        if (alive.expired()) return;
        if (const auto appState = appState_.lock()) appState->relaunch();
    });
}

}  // namespace vell
