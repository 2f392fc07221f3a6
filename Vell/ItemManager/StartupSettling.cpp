/*
 * Polls the menu bar until it is calm, then puts the layout back. start() fixes the kind, the
 * deadline and the expected applications and hands them to a task running run(), which repeats
 * full cache passes and ends through finish(). That clears the period first, then re-applies the
 * active profile and runs two restoring passes. The members describe the current period alone, and
 * as everything stays on the main thread they change under the task only while it waits.
 */
#include "Vell/ItemManager/StartupSettling.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Vell/ItemManager/Layout/ActiveProfileLayout.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace vell {

namespace {

constexpr Duration kSettlingPollInterval = std::chrono::milliseconds(500);
// Without expected applications the first poll only sets the count to compare with. The shortest
// settling thus takes four polls, such as counts of 9, 9, 9, 9, with about 1.5 s of sleep between
// them.
constexpr int kStablePollsToSettle = 3;

std::string_view name(StartupSettling::SettlingKind kind) {
    switch (kind) {
        case StartupSettling::SettlingKind::cold: return "cold";
        case StartupSettling::SettlingKind::preflight: return "preflight";
        case StartupSettling::SettlingKind::expectedSet: return "expectedSet";
    }
    return "unknown";
}

std::string instantDescription(ContinuousInstant instant) {
    return doubleDescription(std::chrono::duration<double>(instant.time_since_epoch()).count()) + " s";
}

std::string joined(const std::set<std::string>& texts) {
    std::string text;
    for (const std::string& part : texts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::set<std::string> presentBundleIDs(const std::vector<MenuBarItem>& items) {
    std::set<std::string> present;
    for (const MenuBarItem& item : items) {
        if (const std::string* bundle = item.tag.namespace_.stringValue()) present.insert(*bundle);
    }
    return present;
}

}  // namespace

StartupSettling::StartupSettling(Dependencies dependencies)
    : log_(std::move(dependencies.log)),
      itemCache_(dependencies.itemCache),
      completedCacheCycles_(dependencies.completedCacheCycles),
      firstReadingEnded_(std::move(dependencies.firstReadingEnded)),
      cacheItems_(std::move(dependencies.cacheItems)),
      profiles_(std::move(dependencies.profiles)),
      allowEarlySavedLayoutApply_(std::move(dependencies.allowEarlySavedLayoutApply)) {}

void StartupSettling::start(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                            Duration maxDuration) {
    requireMainActor();
    // Applications a running period still waits for carry over: a start for {a} followed by one
    // for {b} waits for both.
    std::set<std::string> merged = expectedBundleIDs_;
    merged.insert(expectedBundleIDs.begin(), expectedBundleIDs.end());
    const SettlingKind kind = !merged.empty()           ? SettlingKind::expectedSet
                              : reason == "performSetup" ? SettlingKind::cold
                                                         : SettlingKind::preflight;
    // An expected-set period holds a non-empty set, which makes a new start an expected-set one as
    // well, even when it names nothing. So the start refused here is a preflight during the cold
    // period, and it does not move the deadline.
    if (kind_ && kind == SettlingKind::preflight && *kind_ != SettlingKind::preflight) {
        expectedBundleIDs_ = std::move(merged);
        log_.debug(std::string(reason) + ": settling start ignored; " + std::string(name(*kind_)) +
                   " settling already in flight");
        return;
    }
    // With a period due to end at 30 s, a start at 10 s for 5 s would end at 15 s, so 30 s stays.
    // With no period running, the clock's epoch takes the place of the old deadline.
    const ContinuousInstant deadline =
        std::max(ContinuousClock::now() + maxDuration, deadline_.value_or(ContinuousInstant{}));
    deadline_ = deadline;
    expectedBundleIDs_ = merged;
    kind_ = kind;
    task_ = TaskHandle<void>();
    isInForce_ = true;
    allowEarlySavedLayoutApply_();
    log_.debug(std::string(reason) + ": settling period started (max duration: " + durationDescription(maxDuration) +
               ")");
    // The task gets its own copies of the log and the reason, since the text behind the `reason`
    // view may be gone once the task has waited.
    task_ = startTask(RunLoop::main(),
                      run(log_, std::string(reason), std::move(merged), deadline, firstReadingEnded_()));
}

void StartupSettling::cancel(std::string_view reason) {
    requireMainActor();
    // finish() clears the period while its task still runs, so the task counts as well: a cancel
    // during the end steps passes both refusals below and drops the task.
    if (!isInForce_ && !task_) return;
    if (!expectedBundleIDs_.empty()) {
        log_.debug(std::string(reason) + ": settling cancel ignored; " + std::to_string(expectedBundleIDs_.size()) +
                   " expected bundle ID(s) still pending");
        return;
    }
    if (kind_ == SettlingKind::cold) {
        log_.debug(std::string(reason) + ": settling cancel ignored; performSetup settling in flight");
        return;
    }
    task_ = TaskHandle<void>();
    clear();
    log_.debug(std::string(reason) + ": settling period cancelled");
}

void StartupSettling::end() {
    requireMainActor();
    // The handle stays, unlike in cancel(); waitForEnd() stops all the same, as the period is no
    // longer in force.
    task_.cancel();
    clear();
}

// A task that has ended can no longer end the period: waiting on it again would spin, so the wait stops there.
Task<void> StartupSettling::waitForEnd() {
    requireMainActor();
    // A restart during the wait puts a new task in place, and the loop then waits on that one. A
    // caller that comes after finish() has cleared the period returns at once, though the end
    // steps may still be running.
    while (isInForce_ && task_ && !task_.isFinished()) {
        log_.debug("applyProfileLayout: waiting for startup settling to end");
        auto settling = task_.value();
        try {
            co_await settling;
        } catch (...) {
            // How the settling task ended is its own business; the wait only looks at the period again.
        }
    }
}

bool StartupSettling::isInForce() const {
    requireMainActor();
    return isInForce_;
}

std::optional<StartupSettling::SettlingKind> StartupSettling::kind() const {
    requireMainActor();
    return kind_;
}

std::optional<ContinuousInstant> StartupSettling::deadline() const {
    requireMainActor();
    return deadline_;
}

// The reference is to the live set, which empties when the period is cleared; copy it to keep it
// across a wait.
const std::set<std::string>& StartupSettling::expectedBundleIDs() const {
    requireMainActor();
    return expectedBundleIDs_;
}

// Leaves the task alone, since finish() calls this from inside it.
void StartupSettling::clear() {
    isInForce_ = false;
    deadline_.reset();
    expectedBundleIDs_.clear();
    kind_.reset();
}

// Whoever cancelled the task owns the period now, and a period that is gone cancelled it as it went: so after each
// wait the task looks at its cancellation before it touches anything but its own frame.
Task<void> StartupSettling::run(DiagLog log, std::string reason, std::set<std::string> expected,
                                ContinuousInstant deadline, Task<void> firstReading) {
    // The deadline is not looked at during this wait. When the first reading outlasts it, the loop
    // ends before its first poll and the end steps still run.
    co_await std::move(firstReading);
    if (!expected.empty()) {
        log.debug(reason + ": waiting for " + std::to_string(expected.size()) + " expected bundle ID(s) to reattach");
    }
    // Cancelled before its first poll, the period ends without a word.
    if (isTaskCancelled()) co_return;
    std::int64_t lastCount = -1;
    int stablePolls = 0;
    while (!isTaskCancelled()) {
        if (ContinuousClock::now() > deadline) {
            log.debug(reason + ": settling hit max deadline (" + instantDescription(deadline) +
                      "), ending with fallback");
            break;
        }
        // Without expected applications, a count that is unchanged after the pass means no new
        // cache was published; such a poll neither adds to the stable ones nor resets them.
        const std::int64_t cyclesBefore = completedCacheCycles_.get();
        co_await cacheItems_(CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true});
        if (isTaskCancelled()) break;
        const std::vector<MenuBarItem> items = itemCache_.get().managedItems();
        const auto count = static_cast<std::int64_t>(items.size());
        const auto nilCount = std::count_if(items.begin(), items.end(),
                                            [](const MenuBarItem& item) { return !item.sourcePID; });
        // One item whose owner is not known yet is tolerated, two are not.
        const bool ready = count > 0 && nilCount < 2;
        if (!expected.empty()) {
            std::set<std::string> missing;
            std::ranges::set_difference(expected, presentBundleIDs(items), std::inserter(missing, missing.end()));
            // Being back is not enough: while two owners are unknown the polls go on, logging 0
            // missing.
            if (missing.empty() && ready) {
                log.debug(reason + ": all " + std::to_string(expected.size()) +
                          " expected bundle ID(s) reattached, ending early");
                break;
            }
            log.debug(reason + ": " + std::to_string(missing.size()) + " bundle ID(s) still missing: " +
                      joined(missing));
        } else if (completedCacheCycles_.get() != cyclesBefore) {
            if (count != lastCount) {
                log.debug(reason + ": count changed " + std::to_string(lastCount) + " -> " + std::to_string(count) +
                          " (" + std::to_string(nilCount) + " nil PIDs), resetting stability");
                stablePolls = 0;
                lastCount = count;
            } else if (!ready) {
                stablePolls = 0;
            } else if (++stablePolls >= kStablePollsToSettle) {
                log.debug(reason + ": settled (count=" + std::to_string(count) + ", stable for " +
                          std::to_string(stablePolls) + " polls, " + std::to_string(nilCount) +
                          " nil PIDs), ending early");
                break;
            }
        }
        try {
            co_await sleep(kSettlingPollInterval);
        } catch (const CancellationError&) {
            break;
        }
    }
    // The members are left as they are, since they may already describe a new period.
    if (isTaskCancelled()) {
        log.debug(reason + ": settling task cancelled");
        co_return;
    }
    co_await finish(reason);
}

Task<void> StartupSettling::finish(const std::string& reason) {
    // Cleared before the end steps: a layout apply that waits in waitForEnd() would otherwise wait
    // for this very task while the task waits for layoutApplied().
    clear();
    log_.debug(reason + ": settling period ended");
    if (ActiveProfileLayout* const profiles = profiles_(); profiles && profiles->hasActiveProfile()) {
        log_.info(reason + ": applying active display profile after settling");
        profiles->reapplyActiveProfile(false);
        co_await profiles->layoutApplied();
        if (isTaskCancelled()) co_return;
    }
    log_.debug(reason + ": running fast restore without sourcePID resolution");
    // Two passes, so that the layout is restored without first resolving the items' owners; the
    // second pass resolves them.
    co_await cacheItems_(CacheOptions{.skipRecentMoveCheck = true, .bypassSavedLayoutCooldown = true});
    if (isTaskCancelled()) co_return;
    co_await cacheItems_(
        CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true, .bypassSavedLayoutCooldown = true});
}

}  // namespace vell
