/*
 * Turns workspace notifications, a repeating timer and two streams of observed values into work on
 * the item cache, all on the main run loop. Installing the observers starts two long-lived
 * coroutines, one for the group order and one for the settings window, and subscribes debounced
 * handlers for application launch, termination and activation. The handlers never wait for cache
 * work: they start a task and keep it in tasks_. A launch leads to one full pass and two
 * conditional ones, the other triggers to a single conditional pass. The subscribed callbacks hold
 * alive_ weakly and look at it before they touch the manager.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/TimerPublisher.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/ImageCache/ItemImageUpdates.h"
#include "Vell/ImageCache/MenuBarItemIconFallback.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

constexpr Duration kLaunchQuietPeriod = std::chrono::seconds(1);
constexpr Duration kTerminationQuietPeriod = std::chrono::seconds(1);
constexpr Duration kActivationQuietPeriod = std::chrono::milliseconds(500);
constexpr Duration kCacheTickInterval = std::chrono::seconds(3);
constexpr Duration kGroupOrderQuietPeriod = std::chrono::milliseconds(250);
constexpr Duration kLaunchRecacheInterval = std::chrono::milliseconds(2500);
// Given to startSettling only when the launched application already has a known item; other
// launches open no settling period here.
constexpr Duration kReturningApplicationSettling = std::chrono::seconds(8);

// One full pass, then two checks 2.5 s apart; the manager's task, so it ends with the manager.
Task<void> launchRecache(MenuBarItemManager& manager) {
    try {
        if (!isTaskCancelled()) co_await manager.cacheItemsRegardless(std::nullopt, CacheOptions{.resolveSourcePID = true});
        // Each sleep begins once the pass before it has ended, so the times add up: with the 1 s
        // quiet period, the full pass starts about 1 s after the launch, the first check at 3.5 s
        // or later, the second at 6 s or later.
        for (int check = 0; check < 2; ++check) {
            co_await sleep(kLaunchRecacheInterval);
            if (!isTaskCancelled()) co_await manager.cacheItemsIfNeeded();
        }
    } catch (const CancellationError&) {
    }
}

// Takes the manager by reference, so the task must not outlive it; the handlers below keep it in
// tasks_ for that reason. A task cancelled before its first step does no pass.
Task<void> checkWhileAlive(MenuBarItemManager& manager) {
    if (!isTaskCancelled()) co_await manager.cacheItemsIfNeeded();
}

// Re-applies the group order after each change but the state found at the start, 0.25 s after it; changes made
// meanwhile arrive together as one value.
Task<void> observeGroupOrder(std::weak_ptr<const bool> alive, MenuBarItemManager& manager,
                             AsyncValues<MenuBarItemGroupSet> groupSets) {
    // The first value is the state at the start and is consumed without being applied. A stream
    // that ends at once ends the task, and alive is looked at again because the manager may go
    // during the wait.
    if (alive.expired() || !co_await groupSets.next() || alive.expired()) co_return;
    while (co_await groupSets.next()) {
        if (alive.expired()) co_return;
        try {
            co_await sleep(kGroupOrderQuietPeriod);
        } catch (const CancellationError&) {
            // Cancellation ends the whole observation, not just the handling of this one change.
            co_return;
        }
        if (isTaskCancelled()) co_return;
        // Awaited before the next value is asked for, so two applications of the order started
        // here never overlap.
        co_await manager.applyGroupOrderToLiveSections();
    }
}

// Updates the item images each time the settings window comes to show the layout pane, the state found at the
// start included; other panes, and a closed window, update nothing.
Task<void> observeNavigation(std::weak_ptr<const bool> alive, MenuBarItemManager& manager,
                             AsyncValues<AppNavigationState::Selection> selections) {
    while (const auto selection = co_await selections.next()) {
        if (!selection->isSettingsPresented || selection->pane != SettingsNavigationIdentifier::menuBarLayout) continue;
        if (alive.expired()) co_return;
        const auto started = manager.collaborators.get();
        // Without collaborators there are no images to update; the loop goes on waiting, so a
        // later selection can still be served.
        if (!started) continue;
        std::vector<MenuBarSectionName> sections{MenuBarSectionName::visible, MenuBarSectionName::hidden,
                                                 MenuBarSectionName::alwaysHidden};
        auto updating = started->images.updateImages(std::move(sections));
        co_await std::move(updating);
    }
}

// The colon closes the bundle identifier, so that a longer one with the same beginning does not
// match: "org.demo.app" finds "org.demo.app:Item" but not "org.demo.apple:Item".
bool hasKnownItem(const std::set<std::string>& knownIdentifiers, const std::string& bundleIdentifier) {
    const std::string prefix = bundleIdentifier + ":";
    return std::any_of(knownIdentifiers.begin(), knownIdentifiers.end(),
                       [&](const std::string& identifier) { return identifier.starts_with(prefix); });
}

auto ofKind(WorkspaceNotificationKind kind) {
    return filter([kind](const WorkspaceNotification& notification) { return notification.kind == kind; });
}

}  // namespace

void MenuBarItemManager::installObservers(const Collaborators& started) {
    // The old handle is let go in a step of its own. With a single set, the new task would start
    // while the field still held the old one, since the argument is evaluated before the call.
    groupOrderObservationTask.set(TaskHandle<void>());
    groupOrderObservationTask.set(startTask(RunLoop::main(), observeGroupOrder(alive_, *this, started.itemGroups.values())));

    navigationStateObservationTask.set(TaskHandle<void>());
    navigationStateObservationTask.set(
        startTask(RunLoop::main(), observeNavigation(alive_, *this, started.navigation.selections())));

    const Publisher<WorkspaceNotification> notifications = platform_.workspace().notifications();
    // Debounced notifications arrive later than they were sent, when the manager may be gone; the
    // handlers capture a bare this, so the wrapper checks alive before calling them.
    const auto whileAlive = [alive = std::weak_ptr<const bool>(alive_)](auto handler) {
        return [alive, handler](const WorkspaceNotification& notification) {
            if (!alive.expired()) handler(notification);
        };
    };
    SubscriptionSet subscriptions;
    // Filtering comes before debouncing, which gives each kind its own quiet period: an activation
    // 0.3 s after a launch neither delays the launch nor takes its place.
    subscriptions.add(notifications | ofKind(WorkspaceNotificationKind::didLaunchApplication) |
                      debounce(kLaunchQuietPeriod, RunLoop::main()) |
                      sink(whileAlive([this](const auto& notification) { handleApplicationLaunch(notification); })));
    subscriptions.add(notifications | ofKind(WorkspaceNotificationKind::didTerminateApplication) |
                      debounce(kTerminationQuietPeriod, RunLoop::main()) |
                      sink(whileAlive([this](const auto& notification) { handleApplicationTermination(notification); })));
    // The handler ignores the notification, so it does not matter which one of a burst of switches
    // gets through.
    subscriptions.add(notifications | ofKind(WorkspaceNotificationKind::didActivateApplication) |
                      debounce(kActivationQuietPeriod, RunLoop::main()) |
                      sink(whileAlive([this](const auto&) { handleApplicationActivation(); })));
    cacheTickCancellable.set(timerPublisher(kCacheTickInterval, RunLoop::main()) |
                             sink([this, alive = std::weak_ptr<const bool>(alive_)](ContinuousInstant) {
                                 if (!alive.expired()) handleCacheTick();
                             }));
    // The three subscriptions go into the field together and replace whatever an earlier call left
    // there.
    cancellables.set(std::move(subscriptions));
}

// The process identifier may be absent, or the application already gone. The bundle identifier
// then stays empty and no settling starts, but the cache is refreshed all the same.
void MenuBarItemManager::handleApplicationLaunch(const WorkspaceNotification& notification) {
    std::optional<std::string> bundleIdentifier;
    if (notification.processIdentifier) {
        const auto application =
            platform_.workspace().runningApplication(*notification.processIdentifier);
        if (application) bundleIdentifier = application->bundleIdentifier;
    }
    log_.debug("App launched" + (bundleIdentifier ? " (" + *bundleIdentifier + ")" : std::string()) +
               ", refreshing cache for potential new items");
    if (bundleIdentifier && hasKnownItem(knownItemIdentifiers.get(), *bundleIdentifier)) {
        startSettling("appLaunch", {*bundleIdentifier}, kReturningApplicationSettling);
    }
    tasks_.add(startTask(RunLoop::main(), launchRecache(*this)));
}

void MenuBarItemManager::handleApplicationTermination(const WorkspaceNotification& notification) {
    // The system reuses process identifiers, so an icon left under this one could later be shown
    // for another application.
    if (notification.processIdentifier) MenuBarItemIconFallback::removeIcon(*notification.processIdentifier);
    log_.debug("App terminated, refreshing cache");
    tasks_.add(startTask(RunLoop::main(), checkWhileAlive(*this)));
}

void MenuBarItemManager::handleApplicationActivation() {
    tasks_.add(startTask(RunLoop::main(), checkWhileAlive(*this)));
}

void MenuBarItemManager::handleCacheTick() {
    tasks_.add(startTask(RunLoop::main(), checkWhileAlive(*this)));
}

}  // namespace vell
