/*
 * Turns a pressed hotkey into its effect. The two actions whose target depends on the hotkey
 * itself, a bound profile or a bound item, are looked up in maps keyed by the hotkey's address;
 * the others go through perform, which needs only the action. Steps that need the menu bar manager
 * are skipped while there is none. The profile switch and the request for leave to notify run as
 * detached tasks on the main run loop, so the key handler does not wait for them.
 */
#include "Vell/App/AppState.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Vell/Foundation/MenuText.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

namespace vell {

namespace {

constexpr const char* kFeedbackIdentifier = "HotkeyToggleFeedback";

Task<void> requestNotificationAuthorization(std::weak_ptr<AppState> weakAppState) {
    // The locked pointer lives as long as this statement, so the state stays alive while the
    // request is pending.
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
    // Read after the toggle: a section that has just been shown turns showing on hover off, while
    // one that has just been hidden leaves the flag alone.
    if (!manager.isHidden(name)) manager.showOnHoverAllowed.set(false);
}

// A profile file that cannot be read or decoded ends the switch silently; the active profile stays.
Task<void> switchToBoundProfile(UUID profileID, std::shared_ptr<AppState> appState) {
    // The shared pointer is a by-value parameter, so it keeps the state, and with it this
    // reference, until the detached task ends.
    ProfileManager& profiles = appState->profileManager();
    std::optional<Profile> profile;
    try {
        profile = profiles.loadProfile(profileID);
    } catch (const ProfileReadError&) {
    } catch (const ProfileDecodingError&) {
    }
    // Still empty if either caught error cut the load short, since the assignment above then never
    // ran.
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

void openBoundItem(const Hotkey& hotkey, MenuBarManager* manager) {
    if (!manager) return;
    // Held in a local value, so the iterator below does not depend on the property while the item
    // is being opened.
    const auto items = manager->hotkeyItemMap.get();
    const auto bound = items.find(&hotkey);
    if (bound != items.end()) manager->openMenuBarItem(bound->second);
}

}  // namespace

void AppState::hotkeyPressed(const Hotkey& hotkey) {
    requireMainActor();
    switch (hotkey.action()) {
    case HotkeyAction::profileApply:
        applyBoundProfile(hotkey, shared_from_this());
        return;
    case HotkeyAction::openMenuBarItem:
        openBoundItem(hotkey, menuBarManager_.get());
        return;
    default:
        perform(hotkey.action());
    }
}

void AppState::perform(HotkeyAction action) {
    MenuBarManager* const manager = menuBarManager_.get();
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
        settings().displaySettings().toggleZelBarForActiveDisplay();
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
        auto& autoRehide = settings().general().autoRehide;
        // The flag is read again for the message, so the text names the new setting: from off, the
        // first press reports that rehiding is on.
        autoRehide.set(!autoRehide.get());
        sendFeedback(*this, autoRehide.get() ? "Automatic rehiding is on" : "Automatic rehiding is off");
        return;
    }
    case HotkeyAction::toggleZenMode:
        // Zen mode's owner hears the request and switches it before this reads the outcome.
        performHotkeyAction(action);
        if (manager) sendFeedback(*this, manager->isZenModeActive.get() ? "Zen mode is on" : "Zen mode is off");
        return;
    // These need the hotkey to find their target, so hotkeyPressed handles them before perform is
    // reached; passed here directly they do nothing.
    case HotkeyAction::profileApply:
    case HotkeyAction::openMenuBarItem:
        return;
    }
}

}  // namespace vell
