/*
 * Answers which processes own the given menu-bar windows and keeps those answers current. A batch
 * request triggers at most one resolution and then reads its answers from the shared state in a
 * single hold of the lock. Windows a scan could not attribute wait 5, 15 and then 60 seconds as
 * their failures add up. Clean-ups are driven by application launches and quits and by a timer.
 */
#include "Pellis/SourcePIDCache.h"

#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/TimerPublisher.h"

#include <chrono>
#include <variant>

namespace vell::Pellis {

namespace {

using namespace std::chrono_literals;

// How long a window is not scanned for again after the scan that left it unresolved for the `failures`th time.
Duration negativeBackoff(int failures) {
    if (failures < 2) return 5s;
    if (failures == 2) return 15s;
    return 60s;
}

bool changesRunningApplications(const WorkspaceNotification& notification) {
    return notification.kind == WorkspaceNotificationKind::didLaunchApplication ||
           notification.kind == WorkspaceNotificationKind::didTerminateApplication;
}

}  // namespace

void SourcePIDCache::State::recordUnresolved(const std::set<WindowID>& unresolved, ContinuousInstant now) {
    std::erase_if(negativeUntil, [&](const auto& entry) { return entry.second <= now || pids.contains(entry.first); });
    for (const WindowID window : unresolved) {
        // The count outlives the negative entry erased above, which is how the waits grow from one
        // failure to the next. A clean-up that runs after the wait has ended drops the count, and
        // the window starts again at 5 s.
        const int failures = ++negativeFailures[window];
        negativeUntil[window] = now + negativeBackoff(failures);
    }
    // Runs last, because before the loop it would drop the counts of windows whose wait has just
    // ended and hold them at the shortest wait.
    std::erase_if(negativeFailures, [&](const auto& entry) { return !negativeUntil.contains(entry.first); });
}

std::unique_ptr<SourcePIDCache> SourcePIDCache::create(Facilities facilities, DiagLog log) {
    auto cache = std::make_unique<SourcePIDCache>(facilities, facilities.probeStore.load(), std::move(log));
    facilities.bridging.cgsEventSetAppIsUnresponsiveNotificationTimeout(kUnresponsiveNotificationTimeout);
    return cache;
}

SourcePIDCache::SourcePIDCache(Facilities facilities, ProbeMemory storedMemory, DiagLog log)
    : facilities_(facilities),
      log_(std::move(log)),
      probe_(facilities.workspace, facilities.bridging),
      diagnostics_(probe_, facilities.workspace, log_),
      probeMemory_(std::move(storedMemory)) {}

void SourcePIDCache::startObservers() {
    log_.debug("Starting observers for source PID cache");
    // Both streams become the same empty value, so that one sink can take launches, quits and
    // timer ticks alike.
    const auto tick = [](const auto&) { return std::monostate{}; };
    auto launchesAndQuits = facilities_.workspace.notifications() | filter(changesRunningApplications) | map(tick);
    auto period = timerPublisher(kCleanupInterval, facilities_.mainExecutor) | map(tick);
    observers_ = merge(std::move(launchesAndQuits), std::move(period)) | sink([this](std::monostate) { cleanup(); });
    // The running applications as they are now count as the first change.
    cleanup();
}

std::vector<std::optional<ProcessID>> SourcePIDCache::pids(const std::vector<WindowInfo>& windows) {
    const auto now = ContinuousClock::now();
    for (const WindowInfo& window : windows) {
        // A window with empty bounds does not start a scan here, yet it still gets its answer from
        // the cache below.
        if (window.bounds.isEmpty() || !needsResolving(window.windowID, now)) continue;
        // That one scan covers every menu-bar item window, the later records of the request included.
        pid(window);
        break;
    }
    return state_.withLock([&](const State& state) {
        std::vector<std::optional<ProcessID>> answers;
        answers.reserve(windows.size());
        for (const WindowInfo& window : windows) {
            const auto found = state.pids.find(window.windowID);
            answers.push_back(found == state.pids.end() ? std::nullopt : std::optional(found->second));
        }
        return answers;
    });
}

bool SourcePIDCache::needsResolving(WindowID window, ContinuousInstant now) {
    return state_.withLock([&](const State& state) {
        if (state.pids.contains(window)) return false;
        const auto negative = state.negativeUntil.find(window);
        // A wait that ends exactly now counts as over, in step with lookUp(), which reports a
        // negative hit just while the end lies after now.
        return negative == state.negativeUntil.end() || negative->second <= now;
    });
}

std::vector<std::shared_ptr<CachedApplication>> SourcePIDCache::applications() const {
    // Copies the list of pointers, so callers can walk it without the lock while the records
    // themselves stay shared.
    return state_.withLock([](const State& state) { return state.apps; });
}

}  // namespace vell::Pellis
