/*
 * Switches profiles when the active display, the active Space or the Focus filter changes. System
 * notices are reduced to bare signals, and after a quiet period a handler looks up the present
 * state for itself. The handlers share the last seen display and Space, which screen out repeats,
 * and the Focus flag, which holds back display and Space switching while it is set. On a display
 * change and at startup, a profile tied to the Space goes before one tied to the display.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/NotificationTask.h"
#include "Vell/Profiles/ActiveDesktop.h"
#include "Vell/Profiles/FocusFilter/VellFocusFilter.h"

#include <algorithm>
#include <chrono>
#include <variant>

namespace vell {

namespace {

using namespace std::chrono_literals;
using Handler = Task<void> (ProfileManager::*)();

constexpr Duration kScreenParametersQuietPeriod = 1500ms;
constexpr Duration kFocusFilterQuietPeriod = 500ms;
constexpr Duration kActiveSpaceQuietPeriod = 750ms;

// The manager holds the task and cancels it when it goes.
Task<void> runUnlessCancelled(ProfileManager* manager, Handler handler) {
    if (isTaskCancelled()) co_return;
    co_await (manager->*handler)();
}

// Drops the content of a notice, so sources with different notice types fit the one type observe
// takes. The handlers do not need it, as they read the state afresh.
template <class T>
Publisher<std::monostate> signals(const Publisher<T>& notices) {
    return notices | map([](const T&) { return std::monostate{}; });
}

Publisher<std::monostate> activeSpaceChanges(Workspace& workspace) {
    return signals(workspace.notifications() | filter([](const WorkspaceNotification& notification) {
                       return notification.kind == WorkspaceNotificationKind::activeSpaceDidChange;
                   }));
}

}  // namespace

// Needs platform_ to be set, which performSetup does beforehand.
void ProfileManager::observeSystemChanges() {
    Platform& platform = *platform_;
    DistributedNotificationCenter& distributed = platform.distributedNotifications();
    const auto observe = [this](TaskHandle<>& field, const Publisher<std::monostate>& notices, Duration quietPeriod,
                                Handler handler) {
        // The earlier task is cancelled first, so a second call replaces the observers instead of
        // doubling them.
        field.cancel();
        field = notificationTask(notices, quietPeriod, [this, handler] { return runUnlessCancelled(this, handler); });
    };
    observe(screenParametersTask, signals(platform.screens().parameterChanges()), kScreenParametersQuietPeriod,
            &ProfileManager::handleActiveDisplayChange);
    observe(focusFilterActivatedTask,
            signals(distributed.notifications(std::string(kFocusFilterActivatedNotification))),
            kFocusFilterQuietPeriod, &ProfileManager::handleFocusFilterActivated);
    observe(focusFilterDeactivatedTask,
            signals(distributed.notifications(std::string(kFocusFilterDeactivatedNotification))),
            kFocusFilterQuietPeriod, &ProfileManager::handleFocusFilterDeactivated);
    observe(spaceChangeTask, activeSpaceChanges(platform.workspace()), kActiveSpaceQuietPeriod,
            &ProfileManager::handleActiveSpaceChange);
}

std::optional<ProfileMetadata> ProfileManager::profileForDisplayUUID(const std::string& displayUUID) const {
    const std::vector<ProfileMetadata>& entries = profiles.get();
    // The text is wrapped in an optional to match the field's type, and a profile without a
    // display never equals it. If several profiles name the display, the first in the list wins.
    // The result is a copy, so it outlives a replacement of the list.
    const auto found = std::ranges::find(entries, std::optional(displayUUID), &ProfileMetadata::associatedDisplayUUID);
    if (found == entries.end()) return std::nullopt;
    return *found;
}

// Does nothing if the profile is already active or performSetup has not yet supplied the targets.
// If the profile cannot be loaded, the current one stays.
void ProfileManager::switchAutomatically(const ProfileMetadata& entry, const std::string& reason,
                                         std::string_view failure) {
    if (entry.id == activeProfileID.get() || !targets_) return;
    log_.info("Auto-switching to profile " + entry.name + reason);
    if (const std::optional<Profile> profile = loadProfileOrLog(entry.id, failure)) switchToProfile(entry.id, *profile);
}

Task<void> ProfileManager::autoSwitchForDisplayUUID(const std::string& displayUUID) {
    if (const std::optional<ProfileMetadata> entry = profileForDisplayUUID(displayUUID)) {
        switchAutomatically(*entry, " for display " + displayUUID, "Auto-switch failed: ");
    }
    co_return;
}

// A Space without a profile leaves the current one in place; there is no fallback to the
// display's.
Task<void> ProfileManager::autoSwitchForSpaceKey(const std::string& spaceKey) {
    if (const std::optional<ProfileMetadata> entry = profileForSpaceKey(spaceKey)) {
        switchAutomatically(*entry, " for Space " + spaceKey, "Space auto-switch failed: ");
    }
    co_return;
}

Task<void> ProfileManager::handleActiveDisplayChange() {
    const std::optional<std::string> displayUUID = activeMenuBarDisplayUUID(platform_->windowServer());
    // An unknown display is not recorded. Going from display A to none and back to A therefore
    // causes no switch, and a profile chosen by hand meanwhile is kept.
    if (!displayUUID || displayUUID == lastActiveDisplayUUID.get()) co_return;
    // Recorded before the Focus check, so a display that arrived during a Focus counts as seen.
    // handleFocusFilterDeactivated looks the display up again for itself.
    lastActiveDisplayUUID.set(displayUUID);
    if (focusFilterActive.get()) co_return;
    if (const std::optional<std::string> spaceKey = activeSpaceKey(platform_->windowServer()); spaceKey && profileForSpaceKey(*spaceKey)) {
        log_.debug("Display auto-switch yielding to Space association " + *spaceKey);
        co_return;
    }
    co_await autoSwitchForDisplayUUID(*displayUUID);
}

Task<void> ProfileManager::handleActiveSpaceChange() {
    const std::optional<std::string> spaceKey = activeSpaceKey(platform_->windowServer());
    // The last key stays as it is here, so the next notice is compared with the last Space that
    // had one.
    if (!spaceKey) {
        log_.debug("Space auto-switch: active Space has no persistent key yet");
        co_return;
    }
    if (spaceKey == lastActiveSpaceKey.get()) co_return;
    // A Space entered during a Focus is recorded too, so a later notice for the same Space does
    // not switch.
    lastActiveSpaceKey.set(spaceKey);
    if (focusFilterActive.get()) co_return;
    co_await autoSwitchForSpaceKey(*spaceKey);
}

Task<void> ProfileManager::handleFocusFilterActivated() {
    const std::optional<std::string> requested =
        defaults_.stringValue(Defaults::rawValue(Defaults::Key::focusFilterRequestedProfileID));
    // A missing or malformed id ends the handler with the flag and the profile unchanged.
    const std::optional<UUID> id = requested ? UUID::parse(*requested) : std::nullopt;
    if (!id) co_return;
    // The profile is already in place, so it is not applied again, but the flag must still go up
    // to hold back display and Space switching.
    if (id == activeProfileID.get()) {
        focusFilterActive.set(true);
        co_return;
    }
    if (!targets_) co_return;
    log_.info("Focus Filter: applying profile " + *requested);
    const std::optional<Profile> profile = loadProfileOrLog(*id, "Focus Filter apply failed: ");
    if (!profile) co_return;
    // Set only once the profile has loaded, so a failed load does not leave automatic switching
    // held back.
    focusFilterActive.set(true);
    switchToProfile(*id, *profile);
}

Task<void> ProfileManager::handleFocusFilterDeactivated() {
    // Without a Focus in force the notice is ignored, so it cannot replace a profile chosen in
    // another way.
    if (!focusFilterActive.get()) co_return;
    // Cleared before the display is looked up, so automatic switching resumes even if no display
    // is found.
    focusFilterActive.set(false);
    log_.info("Focus Filter deactivated; reverting to display profile");
    // Only the display's profile counts here: the Space is not asked, and without one the Focus's profile stays.
    const std::optional<std::string> displayUUID = activeMenuBarDisplayUUID(platform_->windowServer());
    if (!displayUUID) co_return;
    co_await autoSwitchForDisplayUUID(*displayUUID);
}

Task<void> ProfileManager::checkFocusFilterAtStartup() {
    std::optional<FocusFilterValue> current;
    try {
        current = platform_->focusFilters().current();
    } catch (const FocusFilterUnavailable& error) {
        // An unavailable filter is treated as no filter, and the startup goes on by Space or
        // display.
        log_.debug(std::string("No active Focus Filter on startup: ") + error.what());
    }
    if (!current || !current->profile) {
        co_await switchAtStartupWithoutFocusFilter();
        co_return;
    }
    // The handler takes the profile's id from the defaults, so the filter has to be performed
    // first. The handler is then called directly, without waiting for a notice and its quiet
    // period.
    performFocusFilter(*current);
    co_await handleFocusFilterActivated();
}

Task<void> ProfileManager::switchAtStartupWithoutFocusFilter() {
    const std::optional<std::string> spaceKey = activeSpaceKey(platform_->windowServer());
    // Stored even when there is no key, so the first Space notice has this state to compare with.
    lastActiveSpaceKey.set(spaceKey);
    if (spaceKey && profileForSpaceKey(*spaceKey)) {
        co_await autoSwitchForSpaceKey(*spaceKey);
        // A Space with a profile settles the matter: the display is not tried, even if that
        // profile fails to load.
        co_return;
    }
    if (const std::optional<std::string> displayUUID = lastActiveDisplayUUID.get()) {
        co_await autoSwitchForDisplayUUID(*displayUUID);
    }
}

}  // namespace vell
