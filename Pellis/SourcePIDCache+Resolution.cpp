#include "Pellis/SourcePIDCache.h"

#include "Shared/Lorvick/CheckIsProcessTrusted.h"

// The resolution of one window: the cache checks before and after the scan lock, the trust check, and the scan
// of every current menu-bar item window.

namespace vell::Pellis {

namespace {

std::string windowText(WindowID window) { return std::to_string(window); }

}  // namespace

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
        return std::nullopt;
    }
    return scan(window);
}

std::optional<ProcessID> SourcePIDCache::scan(const WindowInfo& requested) {
    log_.debug("SourcePIDCache.pid: performing batch resolution via AX API");
    const auto& bridging = facilities_.bridging;
    const auto windows =
        WindowInfo::createWindows(bridging, bridging.getMenuBarWindowList(MenuBarWindowListOption::itemsOnly));
    log_.debug("SourcePIDCache.pid: batch resolving for " + std::to_string(windows.size()) + " windows");
    std::set<WindowID> unresolved;
    for (const WindowInfo& window : windows) unresolved.insert(window.windowID);

    const auto now = ContinuousClock::now();
    return state_.withLock([&](State& state) -> std::optional<ProcessID> {
        state.recordUnresolved(unresolved, now);
        const auto found = state.pids.find(requested.windowID);
        if (found == state.pids.end()) return std::nullopt;
        return found->second;
    });
}

}  // namespace vell::Pellis
