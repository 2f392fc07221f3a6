/*
 * Turns events of the system and the app into cache passes, and keeps the group order and the item
 * images up to date beside them. Workspace notifications are split by kind, debounced and handled
 * on the main run loop: a launch leads to a full pass and two later checks, while a termination,
 * an activation or a tick leads to one check. The two observations are long-lived coroutines that
 * hold copies of their callbacks instead of the triggers. The short-lived passes belong to
 * `tasks_` and test for cancellation before they touch a member.
 */
#include "Vell/ItemManager/Cache/CacheTriggers.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/TimerPublisher.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"
#include "Vell/ItemManager/Cache/KnownItemNamespace.h"
#include "Vell/ItemManager/Common/ItemImageUpdates.h"
#include "Vell/ItemManager/Common/ItemSettling.h"
#include "Vell/Items/MenuBarItemIconFallback.h"

#include <chrono>

namespace vell {

namespace {

constexpr Duration kLaunchQuietPeriod = std::chrono::seconds(1);
constexpr Duration kTerminationQuietPeriod = std::chrono::seconds(1);
constexpr Duration kActivationQuietPeriod = std::chrono::milliseconds(500);
constexpr Duration kCacheTickInterval = std::chrono::seconds(3);
constexpr Duration kGroupOrderQuietPeriod = std::chrono::milliseconds(250);
constexpr Duration kLaunchRecacheInterval = std::chrono::milliseconds(2500);
constexpr Duration kReturningApplicationSettling = std::chrono::seconds(8);

// The observations are cancelled when the triggers go, so that each looks at its cancellation before it acts.
//
// Re-applies the group order after each change but the state found at the start, 0.25 s after it; changes made
// meanwhile arrive together as one value.
Task<void> observeGroupOrder(AsyncValues<MenuBarItemGroupSet> groupSets, std::function<Task<void>()> apply) {
    // The first `next()` takes the state found at the start and drops it; a sequence that has
    // already ended stops the observation here. Cancellation is looked at on both sides of the
    // wait because it can come during it.
    if (isTaskCancelled() || !co_await groupSets.next() || isTaskCancelled()) co_return;
    while (co_await groupSets.next()) {
        if (isTaskCancelled()) co_return;
        try {
            // Later changes do not restart this wait. With changes at 0 s, 0.1 s and 0.2 s the
            // order is applied at 0.25 s; the last two, arriving as one value, then lead to a
            // second application after another 0.25 s.
            co_await sleep(kGroupOrderQuietPeriod);
        } catch (const CancellationError&) {
            co_return;
        }
        if (isTaskCancelled()) co_return;
        co_await apply();
    }
}

// Updates the item images each time the settings window comes to show the layout pane, the state found at the
// start included; other panes, and a closed window, update nothing.
Task<void> observeNavigation(AsyncValues<AppNavigationState::Selection> selections,
                             std::function<ItemImageUpdates*()> images) {
    while (const auto selection = co_await selections.next()) {
        if (!selection->isSettingsPresented || selection->pane != SettingsNavigationIdentifier::menuBarLayout) continue;
        if (isTaskCancelled()) co_return;
        // Asked for anew at each matching selection, since there are none before the start. A
        // selection that meets null is passed over and not made up for later.
        ItemImageUpdates* const updates = images();
        if (!updates) continue;
        std::vector<MenuBarSectionName> sections{MenuBarSectionName::visible, MenuBarSectionName::hidden,
                                                 MenuBarSectionName::alwaysHidden};
        auto updating = updates->updateImages(std::move(sections));
        co_await std::move(updating);
    }
}

// Stands before `debounce` in each chain, so that every kind has its own quiet period. `debounce`
// passes on the latest value only: in a shared one, an activation 0.3 s after a launch would
// replace the launch, and its recache would be lost.
auto ofKind(WorkspaceNotificationKind kind) {
    return filter([kind](const WorkspaceNotification& notification) { return notification.kind == kind; });
}

}  // namespace

CacheTriggers::CacheTriggers(Dependencies dependencies)
    : platform_(dependencies.platform),
      log_(std::move(dependencies.log)),
      itemCache_(dependencies.itemCache),
      knownItemIdentifiers_(dependencies.knownItemIdentifiers),
      settling_(dependencies.settling),
      cacheItems_(std::move(dependencies.cacheItems)),
      cacheItemsIfNeeded_(std::move(dependencies.cacheItemsIfNeeded)),
      startFullPass_(std::move(dependencies.startFullPass)),
      applyGroupOrderToLiveSections_(std::move(dependencies.applyGroupOrderToLiveSections)),
      images_(std::move(dependencies.images)) {
    requireMainActor();
}

// Members are destroyed in reverse order of declaration, so `tasks_` goes first, while the
// callbacks its tasks use still exist. Keep it declared after them.
CacheTriggers::~CacheTriggers() {
    // What runs on after the triggers are gone stops first, in this order; the rest goes after.
    cacheTick_.cancel();
    navigationObservation_.cancel();
    groupOrderObservation_.cancel();
}

void CacheTriggers::installObservers(const AppNavigationState& navigation,
                                     const Observable<MenuBarItemGroupSet>& itemGroups) {
    requireMainActor();
    // An observation installed before ends before its successor begins.
    groupOrderObservation_.cancel();
    groupOrderObservation_ =
        startTask(RunLoop::main(), observeGroupOrder(itemGroups.values(), applyGroupOrderToLiveSections_));
    // Cancelled separately because an assignment evaluates its right-hand side first: the new task
    // would otherwise be started before the old one was let go.
    navigationObservation_.cancel();
    navigationObservation_ = startTask(RunLoop::main(), observeNavigation(navigation.selections(), images_));

    const Publisher<WorkspaceNotification> notifications = platform_.workspace().notifications();
    SubscriptionSet subscriptions;
    subscriptions.add(notifications | ofKind(WorkspaceNotificationKind::didLaunchApplication) |
                      debounce(kLaunchQuietPeriod, RunLoop::main()) |
                      sink([this](const auto& notification) { handleApplicationLaunch(notification); }));
    subscriptions.add(notifications | ofKind(WorkspaceNotificationKind::didTerminateApplication) |
                      debounce(kTerminationQuietPeriod, RunLoop::main()) |
                      sink([this](const auto& notification) { handleApplicationTermination(notification); }));
    subscriptions.add(notifications | ofKind(WorkspaceNotificationKind::didActivateApplication) |
                      debounce(kActivationQuietPeriod, RunLoop::main()) | sink([this](const auto&) { checkCache(); }));
    cacheTick_ =
        timerPublisher(kCacheTickInterval, RunLoop::main()) | sink([this](ContinuousInstant) { checkCache(); });
    // The earlier subscriptions are replaced here in one step, once the new set is complete.
    applicationObservers_ = std::move(subscriptions);
}

void CacheTriggers::handleApplicationLaunch(const WorkspaceNotification& notification) {
    std::optional<std::string> bundleIdentifier;
    if (notification.processIdentifier) {
        // The application may have ended during the quiet second, or may have no bundle
        // identifier. The recache runs all the same, but no settling period starts.
        const auto application = platform_.workspace().runningApplication(*notification.processIdentifier);
        if (application) bundleIdentifier = application->bundleIdentifier;
    }
    log_.debug("App launched" + (bundleIdentifier ? " (" + *bundleIdentifier + ")" : std::string()) +
               ", refreshing cache for potential new items");
    if (bundleIdentifier && hasKnownItemOfNamespace(knownItemIdentifiers_.get(), *bundleIdentifier)) {
        // Started before the recache so that its passes fall within the period: the two checks
        // come at the earliest 2.5 s and 5 s after the first pass begins, inside the 8 s.
        settling_.startSettling("appLaunch", {*bundleIdentifier}, kReturningApplicationSettling);
    }
    tasks_.add(startTask(RunLoop::main(), launchRecache()));
}

void CacheTriggers::handleApplicationTermination(const WorkspaceNotification& notification) {
    // Goes by the identifier the notification carries, as the process can no longer be looked up
    // among the running ones.
    if (notification.processIdentifier) MenuBarItemIconFallback::removeIcon(*notification.processIdentifier);
    log_.debug("App terminated, refreshing cache");
    checkCache();
}

// Each call starts a task of its own; calls close together are not merged here.
void CacheTriggers::checkCache() { tasks_.add(startTask(RunLoop::main(), checkWhileRunning())); }

// The tasks of `tasks_` are cancelled when the triggers go: they touch the triggers only while not cancelled.
//
// One full pass, then two checks 2.5 s apart.
Task<void> CacheTriggers::launchRecache() {
    try {
        if (!isTaskCancelled()) co_await cacheItems_(CacheOptions{.resolveSourcePID = true});
        for (int check = 0; check < 2; ++check) {
            // Counted from the end of the work before it: after a full pass of 1 s, the first
            // check comes at about 3.5 s. A cancelled wait throws, which skips the checks still to
            // come and ends the task normally through the empty handler.
            co_await sleep(kLaunchRecacheInterval);
            if (!isTaskCancelled()) co_await cacheItemsIfNeeded_();
        }
    } catch (const CancellationError&) {
    }
}

Task<void> CacheTriggers::checkWhileRunning() {
    // The task may first run after the triggers are gone, so the callback is reached only once the
    // cancellation test has passed.
    if (!isTaskCancelled()) co_await cacheItemsIfNeeded_();
}

}  // namespace vell
