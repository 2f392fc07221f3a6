#include "Vell/Input/Hotkey.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Profiles/ProfileManager.h"

namespace vell {

namespace {

// A profile file that cannot be read or decoded ends the switch silently; the active profile stays.
Task<void> switchToBoundProfile(UUID profileID, std::shared_ptr<AppState> appState) {
    ProfileManager& profiles = appState->profileManager();
    std::optional<Profile> profile;
    try {
        profile = profiles.loadProfile(profileID);
    } catch (const ProfileReadError&) {
    } catch (const ProfileDecodingError&) {
    }
    if (profile) profiles.switchToProfile(profileID, *profile);
    co_return;
}

// Ignored while a profile's layout is being applied, for a hotkey no profile is bound to, and for the profile
// already active.
void applyBoundProfile(const Hotkey& hotkey, const std::shared_ptr<AppState>& appState) {
    const ProfileManager& profiles = appState->profileManager();
    if (profiles.isApplyingLayout()) return;
    const auto bound = profiles.hotkeyProfileMap.find(&hotkey);
    if (bound == profiles.hotkeyProfileMap.end()) return;
    if (bound->second == profiles.activeProfileID.get()) return;
    startTask(RunLoop::main(), switchToBoundProfile(bound->second, appState)).detach();
}

void openBoundItem(const Hotkey& hotkey, AppState& appState) {
    MenuBarManager* manager = appState.menuBarManager();
    if (!manager) return;
    const auto items = manager->hotkeyItemMap.get();
    const auto bound = items.find(&hotkey);
    if (bound != items.end()) manager->openMenuBarItem(bound->second);
}

}  // namespace

void Hotkey::dispatch(const std::shared_ptr<AppState>& appState) {
    requireMainActor();
    switch (action_) {
    case HotkeyAction::profileApply:
        applyBoundProfile(*this, appState);
        return;
    case HotkeyAction::openMenuBarItem:
        openBoundItem(*this, *appState);
        return;
    default:
        perform(action_, *appState);
    }
}

}  // namespace vell
