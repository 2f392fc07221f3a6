/*
 * Takes one window from question to owner. pid() looks in the cache, waits for the scan lock,
 * looks again and then starts a scan, so callers that queue behind one scan can use its findings.
 * Matches reach the shared state through a callback during the scan, and the windows left over
 * become negative entries after it. The state lock is taken briefly around the accesses, not
 * across the scan itself.
 */
#include "Pellis/SourcePIDCache.h"

#include "Pellis/SourceScan.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Shared/Lorvick/CheckIsProcessTrusted.h"

#include <algorithm>

// The resolution of one window: the cache checks before and after the scan lock, the trust check, and the scan
// of every current menu-bar item window with what it leaves behind.

namespace vell::Pellis {

namespace {

std::string windowText(WindowID window) { return std::to_string(window); }

std::string summary(const ScanCounters& counters, WindowID requested, std::optional<ProcessID> result, Duration took) {
    return "SourcePIDCache.pid: batch resolution finished. Found " + std::to_string(counters.matches) +
           " matches. Requested windowID " + windowText(requested) + " -> PID " +
           (result ? std::to_string(*result) : "nil") + " (checked " + std::to_string(counters.checkedApps) +
           " apps, " + std::to_string(counters.skippedApps) + " skipped by negative cache, " +
           std::to_string(counters.appsWithExtrasBar) + " with extras bar, " + std::to_string(counters.children) +
           " children, took " + durationDescription(took) + ")";
}

}  // namespace

// Gives three outcomes: a hit with an owner, a hit without one while the negative entry still
// runs, and a miss. Callers must test isHit and not owner, or a window in back-off would be
// scanned for again.
SourcePIDCache::CacheLookup SourcePIDCache::lookUp(WindowID window, const std::string& hit) {
    const auto now = ContinuousClock::now();
    const auto lookup = state_.withLock([&](const State& state) {
        if (const auto found = state.pids.find(window); found != state.pids.end()) {
            return CacheLookup{true, found->second};
        }
        const auto negative = state.negativeUntil.find(window);
        return CacheLookup{negative != state.negativeUntil.end() && negative->second > now, std::nullopt};
    });
    if (lookup.owner) {
        log_.debug("SourcePIDCache.pid: " + hit + " for windowID " + windowText(window) + " -> PID " +
                   std::to_string(*lookup.owner));
    } else if (lookup.isHit) {
        log_.debug("SourcePIDCache.pid: negative " + hit + " for windowID " + windowText(window) + ", skipping scan");
    }
    return lookup;
}

std::optional<ProcessID> SourcePIDCache::pid(const WindowInfo& window) {
    if (const auto lookup = lookUp(window.windowID, "cache hit"); lookup.isHit) return lookup.owner;
    log_.debug("SourcePIDCache.pid: cache miss for windowID " + windowText(window.windowID) +
               " title=" + window.title.value_or("nil") + ", acquiring scan lock");
    const std::lock_guard scanning(scanLock_);
    // A scan that held the lock meanwhile may have settled the window.
    if (const auto lookup = lookUp(window.windowID, "cache hit after scan lock"); lookup.isHit) return lookup.owner;
    if (!lorvick::checkIsProcessTrusted(false)) {
        log_.warning("SourcePIDCache.pid: AXHelpers.isProcessTrusted() returned false — accessibility permission "
                     "missing in XPC service");
        // Nothing is recorded here, so the next call checks the permission again instead of
        // meeting a negative entry.
        return std::nullopt;
    }
    return scan(window);
}

std::vector<std::shared_ptr<CachedApplication>> SourcePIDCache::applicationsKnownBarsFirst() {
    return state_.withLock([](State& state) {
        // Reorders the shared list itself, keeping the order within both groups. The copy returned
        // lets the scan run without the lock while a clean-up replaces the list.
        std::stable_partition(state.apps.begin(), state.apps.end(),
                              [](const auto& record) { return record->extrasMenuBar().has_value(); });
        return state.apps;
    });
}

std::optional<ProcessID> SourcePIDCache::scan(const WindowInfo& requested) {
    log_.debug("SourcePIDCache.pid: performing batch resolution via AX API");
    const auto started = ContinuousClock::now();
    const auto& bridging = facilities_.bridging;
    auto windows =
        WindowInfo::createWindows(bridging, bridging.getMenuBarWindowList(MenuBarWindowListOption::itemsOnly));
    log_.debug("SourcePIDCache.pid: batch resolving for " + std::to_string(windows.size()) + " windows");
    SourceScan scan(std::move(windows), applicationsKnownBarsFirst(), probe_, facilities_.workspace, log_,
                    [this](WindowID window, ProcessID pid) {
                        // Stored at once under its own short lock, so other callers can read this
                        // owner before the scan ends.
                        state_.withLock([&](State& state) { state.pids[window] = pid; });
                    });
    scan.run();

    // The requested window is one of many in the scan, so its owner is read back from the cache;
    // without an entry there the result is none.
    const auto result = state_.withLock([&](const State& state) -> std::optional<ProcessID> {
        const auto found = state.pids.find(requested.windowID);
        if (found == state.pids.end()) return std::nullopt;
        return found->second;
    });
    log_.debug(summary(scan.counters(), requested.windowID, result, ContinuousClock::now() - started));
    // Read again after the scan, so that its length does not eat into the back-off: a window first
    // left over by a scan that ends at 10 s is skipped until 15 s.
    const auto now = ContinuousClock::now();
    // Takes in all windows left over, not just the requested one.
    state_.withLock([&](State& state) { state.recordUnresolved(scan.unresolved(), now); });
    if (!scan.unresolved().empty()) diagnostics_.dumpIfDue(scan.windows(), scan.apps(), scan.unresolved());
    return result;
}

}  // namespace vell::Pellis
