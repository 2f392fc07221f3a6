#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Platform.h"
#include "Vell/Profiles/ActiveDesktop.h"
#include "Vell/Profiles/VellFocusFilter.h"

namespace vell {

namespace {

Task<void> checkFocusFilterWhileAlive(std::weak_ptr<const bool> alive, ProfileManager& manager) {
    if (alive.expired()) co_return;
    co_await manager.checkFocusFilterAtStartup();
}

}  // namespace

void ProfileManager::performSetup(const ApplyTargets& targets, Platform& platform) {
    targets_.emplace(targets);
    platform_ = &platform;
    lastActiveDisplayUUID.set(activeMenuBarDisplayUUID(platform.windowServer()));
    rebuildProfileHotkeys();
    repairPersistedLayoutsIfNeeded(targets.items);
    observeSystemChanges();
    FocusFilters& focusFilters = platform.focusFilters();
    focusFilterRequests_ = focusFilters.performRequests().sink(
        [this](const FocusFilterValue& value) { performFocusFilter(value); });
    focusFilters.registerFilter();
    startTask(RunLoop::main(), checkFocusFilterWhileAlive(alive_, *this)).detach();
}

void ProfileManager::performFocusFilter(const FocusFilterValue& value) {
    VellFocusFilter filter;
    if (value.profile) filter.profile = ProfileEntity{value.profile->id, value.profile->name};
    filter.perform(defaults_, platform_->distributedNotifications());
}

}  // namespace vell
