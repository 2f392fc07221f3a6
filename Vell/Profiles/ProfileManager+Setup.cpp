/*
 * Connects a constructed manager to the running app. The targets and the platform are stored
 * first, because the later steps and the handlers they install rely on them. The startup check for
 * a Focus filter is put on the main run loop as a task, which the manager keeps.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Platform.h"
#include "Vell/Profiles/ActiveDesktop.h"
#include "Vell/Profiles/FocusFilter/VellFocusFilter.h"

namespace vell {

namespace {

// A task cancelled before its first turn still starts: it ends there.
Task<void> checkFocusFilterUnlessCancelled(ProfileManager& manager) {
    if (isTaskCancelled()) co_return;
    co_await manager.checkFocusFilterAtStartup();
}

}  // namespace

void ProfileManager::performSetup(const ApplyTargets& targets, Platform& platform) {
    targets_.emplace(targets);
    platform_ = &platform;
    // Noted before the observers start, so handleActiveDisplayChange has a display to compare with
    // and the startup switch can read it.
    lastActiveDisplayUUID.set(activeMenuBarDisplayUUID(platform.windowServer()));
    rebuildProfileHotkeys();
    repairPersistedLayoutsIfNeeded(targets.items);
    observeSystemChanges();
    FocusFilters& focusFilters = platform.focusFilters();
    // Subscribed before the filter is registered, so a request that follows the registration finds
    // a receiver.
    focusFilterRequests_ = focusFilters.performRequests().sink(
        [this](const FocusFilterValue& value) { performFocusFilter(value); });
    focusFilters.registerFilter();
    startupCheck_.add(startTask(RunLoop::main(), checkFocusFilterUnlessCancelled(*this)));
}

void ProfileManager::performFocusFilter(const FocusFilterValue& value) {
    VellFocusFilter filter;
    if (value.profile) filter.profile = ProfileEntity{value.profile->id, value.profile->name};
    filter.perform(defaults_, platform_->distributedNotifications());
}

}  // namespace vell
