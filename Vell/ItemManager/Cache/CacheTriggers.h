#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Common/CacheOptions.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"

#include <functional>
#include <set>
#include <string>

namespace vell {

class AppNavigationState;
class ItemImageUpdates;
class ItemSettling;
class Platform;
struct MenuBarItemGroupSet;
struct WorkspaceNotification;
template <class T>
class Observable;

// What starts the cache passes: the first reading of the menu bar at the start, the launches, terminations and
// activations of applications, the 3-second cache tick, and, beside them, the item groups' order applied again
// after a change and the item images updated when the settings window shows the layout pane. What it starts ends
// with it. Owned by the item manager, which hands it the passes. Main thread only.
class CacheTriggers {
public:
    // What the triggers take from their owner, all of which outlive them.
    struct Dependencies {
        Platform& platform;
        DiagLog log;
        const ObservedProperty<ItemCache>& itemCache;
        const ObservedProperty<std::set<std::string>>& knownItemIdentifiers;
        // Where a launch of an application with known items starts a settling period.
        ItemSettling& settling;
        // A cache pass with the options; a full pass when the item windows changed; a full pass, with source
        // processes, that nothing waits for.
        std::function<Task<void>(CacheOptions)> cacheItems;
        std::function<Task<void>()> cacheItemsIfNeeded;
        std::function<void()> startFullPass;
        // The group order applied to the live sections.
        std::function<Task<void>()> applyGroupOrderToLiveSections;
        // The items' pictures; none before the start.
        std::function<ItemImageUpdates*()> images;
    };

    explicit CacheTriggers(Dependencies dependencies);
    ~CacheTriggers();
    CacheTriggers(const CacheTriggers&) = delete;
    CacheTriggers& operator=(const CacheTriggers&) = delete;

    // Installs the observers of the applications and the cache tick, and those of the item groups and of the
    // settings window's pane, replacing any installed before.
    void installObservers(const AppNavigationState& navigation, const Observable<MenuBarItemGroupSet>& itemGroups);
    // The first reading of the menu bar (CacheTriggers+InitialReading.cpp).
    //
    // Starts it: fast passes without source processes every 0.1 s, at most ten, until one finds the dividers, then
    // one full pass.
    void startInitialReading();
    // Returns once the first reading, as it stands now, has ended; at once when none was started.
    Task<void> initialReadingEnded() const;

private:
    Task<void> runInitialReading();
    void logInitialCacheComplete() const;
    void handleApplicationLaunch(const WorkspaceNotification& notification);
    void handleApplicationTermination(const WorkspaceNotification& notification);
    // A pass when the item windows changed, in a task of the triggers' own.
    void checkCache();
    Task<void> launchRecache();
    Task<void> checkWhileRunning();

    Platform& platform_;
    const DiagLog log_;
    const ObservedProperty<ItemCache>& itemCache_;
    const ObservedProperty<std::set<std::string>>& knownItemIdentifiers_;
    ItemSettling& settling_;
    const std::function<Task<void>(CacheOptions)> cacheItems_;
    const std::function<Task<void>()> cacheItemsIfNeeded_;
    const std::function<void()> startFullPass_;
    const std::function<Task<void>()> applyGroupOrderToLiveSections_;
    const std::function<ItemImageUpdates*()> images_;

    SubscriptionSet applicationObservers_;
    Subscription cacheTick_;
    TaskHandle<void> navigationObservation_;
    TaskHandle<void> groupOrderObservation_;
    TaskHandle<void> initialReading_;
    // The passes the applications' changes and the tick start.
    TaskSet tasks_;
};

}  // namespace vell
