#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Common/CacheOptions.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vell {

class ActiveProfileLayout;

// The settling period of the menu bar: after the set-up, around a change that may relaunch applications, or while
// named applications come back, it polls the bar until it calms down, then re-applies the active profile and
// restores the saved layout. While it lasts the passes publish without rearranging the bar. Owned by the item
// manager; the period's task is cancelled when it goes, and a cancelled task touches nothing of its owner. Main
// thread only.
class StartupSettling {
public:
    // Why a period runs: the set-up's own ("cold"), one ahead of a change that may relaunch some applications
    // ("preflight"), or one that waits for the items of named applications ("expectedSet").
    enum class SettlingKind { cold, preflight, expectedSet };

    // What the period takes from its owner, all of which outlive it.
    struct Dependencies {
        DiagLog log;
        // The published cache the polls look at, and the count of the passes that published.
        const ObservedProperty<ItemCache>& itemCache;
        const ObservedProperty<std::int64_t>& completedCacheCycles;
        // The end of the first reading of the menu bar, which the polls wait for.
        std::function<Task<void>()> firstReadingEnded;
        // A full cache pass with `options`.
        std::function<Task<void>(CacheOptions options)> cacheItems;
        // The active profile to re-apply at the end; none before the start.
        std::function<ActiveProfileLayout*()> profiles;
        // Called as a period starts: the early saved-layout apply may be tried again within it.
        std::function<void()> allowEarlySavedLayoutApply;
    };

    explicit StartupSettling(Dependencies dependencies);
    StartupSettling(const StartupSettling&) = delete;
    StartupSettling& operator=(const StartupSettling&) = delete;

    // Starts a period that ends at the latest `maxDuration` from now (a restart may extend a running period, never
    // shorten it), waiting for the items of `expectedBundleIDs` (none for a preflight). A preflight does not
    // replace a running cold or expected-set period. The period polls with full passes 0.5 s apart until every
    // expected application is back, or else the items stay the same for 3 polls, or the deadline passes.
    void start(std::string_view reason, const std::set<std::string>& expectedBundleIDs, Duration maxDuration);
    // Ends the period, unless applications are still expected back or the set-up's period runs.
    void cancel(std::string_view reason);
    // Ends the period whatever runs, cancelling its task, as the layout reset does.
    void end();
    // Returns once no period is in force, awaiting its task round after round; no limit of its own, the period has
    // its deadline.
    Task<void> waitForEnd();

    bool isInForce() const;
    std::optional<SettlingKind> kind() const;
    std::optional<ContinuousInstant> deadline() const;
    const std::set<std::string>& expectedBundleIDs() const;

private:
    // The polls and the end steps; cancelled, it logs through its own copy of the log and touches nothing else.
    Task<void> run(DiagLog log, std::string reason, std::set<std::string> expected, ContinuousInstant deadline,
                   Task<void> firstReading);
    // The end steps of a period that was not cancelled.
    Task<void> finish(const std::string& reason);
    void clear();

    const DiagLog log_;
    const ObservedProperty<ItemCache>& itemCache_;
    const ObservedProperty<std::int64_t>& completedCacheCycles_;
    const std::function<Task<void>()> firstReadingEnded_;
    const std::function<Task<void>(CacheOptions)> cacheItems_;
    const std::function<ActiveProfileLayout*()> profiles_;
    const std::function<void()> allowEarlySavedLayoutApply_;

    bool isInForce_ = false;
    std::optional<ContinuousInstant> deadline_;
    std::set<std::string> expectedBundleIDs_;
    std::optional<SettlingKind> kind_;
    // Last, so that it is cancelled before the rest goes. A finished period's task stays until a new period or a
    // cancel replaces it.
    TaskHandle<void> task_;
};

}  // namespace vell
