/*
 * Repeats cache passes until the menu bar items have stopped changing, then restores the layout.
 * The loop in runSettling ends at the deadline, once the expected bundle identifiers are back, or,
 * with none expected, once the item count has held still for several polls. finishSettling then
 * closes the period, reapplies an active profile and runs two last passes; a cancelled task skips
 * it. Code that must not act during startup waits in waitForStartupSettling.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Profiles/ActiveProfileLayout.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/CacheTriggers.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace vell {

namespace {

constexpr Duration kSettlingPollInterval = std::chrono::milliseconds(500);
constexpr int kStablePollsToSettle = 3;

// Counts from the clock's own epoch, so the figure serves to compare log lines and is not a time
// of day.
std::string instantDescription(ContinuousInstant instant) {
    return doubleDescription(std::chrono::duration<double>(instant.time_since_epoch()).count()) + " s";
}

std::string joined(const std::set<std::string>& texts) {
    std::string text;
    for (const std::string& part : texts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// Several items of one application give one entry, and items whose namespace has no string are
// left out.
std::set<std::string> presentBundleIDs(const std::vector<MenuBarItem>& items) {
    std::set<std::string> present;
    for (const MenuBarItem& item : items) {
        if (const std::string* bundle = item.tag.namespace_.stringValue()) present.insert(*bundle);
    }
    return present;
}

}  // namespace

// The reason and the expected set are taken by value, because the coroutine goes on after the
// caller's arguments are gone.
Task<void> MenuBarItemManager::runSettling(std::weak_ptr<const bool> alive, std::string reason,
                                           std::set<std::string> expected, ContinuousInstant deadline) {
    if (alive.expired()) co_return;
    // The initial reading comes first, so that the passes below do not run alongside it. The wait
    // may be long, hence the second look at alive.
    co_await cacheTriggers_->initialReadingEnded();
    if (alive.expired()) co_return;
    if (!expected.empty()) {
        log_.debug(reason + ": waiting for " + std::to_string(expected.size()) +
                   " expected bundle ID(s) to reattach");
    }
    // No real count is -1, so the first completed poll always registers as a change, even with no
    // items.
    std::int64_t lastCount = -1;
    int stablePolls = 0;
    while (!isTaskCancelled()) {
        // Looked at only between polls: a pass begun just before the deadline still runs to its
        // end. Reaching the deadline is no failure, and finishSettling follows as usual.
        if (ContinuousClock::now() > deadline) {
            log_.debug(reason + ": settling hit max deadline (" + instantDescription(deadline) +
                       "), ending with fallback");
            break;
        }
        // Read before the pass, to tell afterwards whether a cycle was completed. Without one the
        // cache still holds the old items, and an unchanged count would prove nothing.
        const std::int64_t cyclesBefore = cache_->completedCacheCycles().get();
        co_await cacheItemsRegardless(std::nullopt, CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true});
        const std::vector<MenuBarItem> items = itemCache.get().managedItems();
        const auto count = static_cast<std::int64_t>(items.size());
        const auto nilCount = std::count_if(items.begin(), items.end(),
                                            [](const MenuBarItem& item) { return !item.sourcePID; });
        // One item whose owner is not known yet is tolerated, two are not.
        const bool ready = count > 0 && nilCount < 2;
        if (!expected.empty()) {
            std::set<std::string> missing;
            // Both inputs must be sorted, which std::set guarantees. Expected {a, b} against
            // present {b, c} leaves {a} missing.
            std::ranges::set_difference(expected, presentBundleIDs(items), std::inserter(missing, missing.end()));
            // With expected identifiers a single good poll is enough; the count need not hold
            // still.
            if (missing.empty() && ready) {
                log_.debug(reason + ": all " + std::to_string(expected.size()) +
                           " expected bundle ID(s) reattached, ending early");
                break;
            }
            log_.debug(reason + ": " + std::to_string(missing.size()) + " bundle ID(s) still missing: " +
                       joined(missing));
        } else if (cache_->completedCacheCycles().get() != cyclesBefore) {
            // Say each poll finds 12 items, all with known owners: the first sets lastCount, the
            // next three raise stablePolls to 1, 2 and 3, and the fourth poll settles, at least
            // 1.5 s after the first.
            if (count != lastCount) {
                log_.debug(reason + ": count changed " + std::to_string(lastCount) + " -> " + std::to_string(count) +
                           " (" + std::to_string(nilCount) + " nil PIDs), resetting stability");
                stablePolls = 0;
                lastCount = count;
            } else if (!ready) {
                // The count held, but too many owners are unknown or there are no items, so the
                // run of stable polls starts over.
                stablePolls = 0;
            } else if (++stablePolls >= kStablePollsToSettle) {
                log_.debug(reason + ": settled (count=" + std::to_string(count) + ", stable for " +
                           std::to_string(stablePolls) + " polls, " + std::to_string(nilCount) +
                           " nil PIDs), ending early");
                break;
            }
        }
        try {
            co_await sleep(kSettlingPollInterval);
        } catch (const CancellationError&) {
            // Whoever cancelled owns the fields now; a manager that is gone has nothing left to log through.
            if (!alive.expired()) log_.debug(reason + ": settling task cancelled");
            co_return;
        }
    }
    // Also reached when the cancellation came during a pass and not during the sleep. The end of
    // the period then belongs to whoever cancelled.
    if (isTaskCancelled()) co_return;
    co_await finishSettling(reason);
}

Task<void> MenuBarItemManager::finishSettling(const std::string& reason) {
    // Must come before the profile is reapplied: waitForStartupSettling waits for the very task
    // that runs this, so with the period still open the two could wait for each other.
    endSettling();
    log_.debug(reason + ": settling period ended");
    if (const auto started = collaborators.get(); started && started->profiles.hasActiveProfile()) {
        log_.info(reason + ": applying active display profile after settling");
        ActiveProfileLayout& profiles = started->profiles;
        profiles.reapplyActiveProfile(false);
        // The passes below should see the items where the profile put them, so they wait for its
        // layout.
        co_await profiles.layoutApplied();
    }
    log_.debug(reason + ": running fast restore without sourcePID resolution");
    co_await cacheItemsRegardless(std::nullopt,
                                  CacheOptions{.skipRecentMoveCheck = true, .bypassSavedLayoutCooldown = true});
    // Repeats the restore with source PIDs resolved, for the items the quick pass could not
    // attribute.
    co_await cacheItemsRegardless(std::nullopt, CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true,
                                                             .bypassSavedLayoutCooldown = true});
}

// A task that has ended can no longer end the period: waiting on it again would spin, so the wait stops there.
Task<void> MenuBarItemManager::waitForStartupSettling() {
    // A loop and not a single wait, because another settling task may have taken the place of the
    // one awaited.
    while (isInStartupSettling.get() && startupSettlingTask.get() && !startupSettlingTask.get().isFinished()) {
        log_.debug("applyProfileLayout: waiting for startup settling to end");
        // Taken into a local first, since the field may be given another task during the wait.
        auto settling = startupSettlingTask.get().value();
        try {
            co_await settling;
        } catch (...) {
            // How the settling task ended is its own business; the wait only looks at the fields again.
        }
    }
}

}  // namespace vell
