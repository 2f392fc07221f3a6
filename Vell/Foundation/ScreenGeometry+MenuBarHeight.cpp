/*
 * Reads menu-bar heights from the window server and keeps the positive ones per display in
 * DisplayCache. getMenuBarHeight tries the cache, then the live window; if neither gives a height,
 * it schedules a delayed reread and returns none, so the value turns up only in a later call.
 * getMenuBarHeightEstimate builds on it and fills the gap with a fallback. The cache and
 * PendingHeightRetries are shared with the background retry, so each is reached under its own
 * lock, held for just one lookup or change.
 */
#include "Vell/Foundation/ScreenGeometry.h"

#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/StatusBar/StatusBar.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Foundation/DisplayCache.h"

namespace vell::ScreenGeometry {

namespace {

constexpr double kNotchedMenuBarHeight = 37;
constexpr Duration kHeightRetryDelay = std::chrono::milliseconds(500);

const DiagLog& log() {
    static const DiagLog instance("NSScreen");
    return instance;
}

std::string displayText(DisplayID display) { return "display=" + std::to_string(display); }

// The display's own menu-bar window among the on-screen menu-bar windows.
std::optional<WindowInfo> menuBarWindow(DisplayID display) {
    const Bridging bridging = Bridging::bound();
    const auto windowIDs = bridging.getMenuBarWindowList(MenuBarWindowListOption::onScreen);
    const auto windows = WindowInfo::createWindows(bridging, windowIDs);
    return WindowInfo::menuBarWindow(bridging.windowServer(), windows, display);
}

// A stored height of zero or less counts as missing, so callers get positive heights only.
std::optional<double> cachedHeight(DisplayID display) {
    DisplayCache& cache = DisplayCache::shared();
    std::lock_guard lock(cache.lock);
    const auto found = cache.menuBarHeights.find(display);
    if (found == cache.menuBarHeights.end() || found->second <= 0) return std::nullopt;
    return found->second;
}

void storeHeight(DisplayID display, double height) {
    DisplayCache& cache = DisplayCache::shared();
    std::lock_guard lock(cache.lock);
    cache.menuBarHeights[display] = height;
}

// Frees the display's place in the pending set, so that a later failed read can schedule a retry
// again.
void finishRetry(DisplayID display) {
    PendingHeightRetries& pending = PendingHeightRetries::shared();
    std::lock_guard lock(pending.lock);
    pending.displays.erase(display);
}

// Half a second later, one more read of the display's menu-bar window; a failure leaves no trace. A retry that
// outlives its binding does nothing.
Task<void> retryMenuBarHeight(DisplayID display, std::uint64_t binding) {
    auto pause = sleepUnlessCancelled(kHeightRetryDelay);
    co_await std::move(pause);
    // The binding may have changed during the pause. Leaving here keeps a height from the old
    // platform out of the shared cache and leaves the pending set alone, which may by now serve
    // the new binding.
    if (PlatformBinding::generation() != binding) co_return;
    const auto window = menuBarWindow(display);
    // A second failure schedules nothing by itself; the next getMenuBarHeight call that finds no
    // height does.
    if (window && window->bounds.height() > 0) {
        storeHeight(display, window->bounds.height());
        log().debug("getMenuBarHeight: retry succeeded for " + displayText(display) +
                    " height=" + doubleDescription(window->bounds.height()));
    }
    // Runs whether or not a height was found, because a display left in the pending set would get
    // no further retry.
    finishRetry(display);
}

// At most one retry per display is pending.
void scheduleMenuBarHeightRetry(DisplayID display) {
    {
        PendingHeightRetries& pending = PendingHeightRetries::shared();
        std::lock_guard lock(pending.lock);
        // The insertion fails when the display is already in the set, which means a retry is under
        // way. Testing and marking in one step under the lock keeps two callers from both starting
        // one.
        if (!pending.displays.insert(display).second) return;
    }
    // The generation is read now, at scheduling time, so that the task can compare it with the one
    // in force after its pause.
    detachTask(retryMenuBarHeight(display, PlatformBinding::generation()), TaskPriority::utility);
}

}  // namespace

std::optional<double> getMenuBarHeight(const Screen& screen) {
    const DisplayID display = displayID(screen);
    if (const auto cached = cachedHeight(display)) return cached;
    const auto window = menuBarWindow(display);
    if (!window) {
        log().warning("getMenuBarHeight: " + displayText(display) + " no menu bar window found, scheduling retry");
        scheduleMenuBarHeightRetry(display);
        return std::nullopt;
    }
    const double height = window->bounds.height();
    // A window without height is treated like a missing one and nothing is stored, so the next
    // call reads the window again.
    if (height <= 0) {
        log().warning("getMenuBarHeight: " + displayText(display) + " menu bar window has zero height, scheduling retry");
        scheduleMenuBarHeightRetry(display);
        return std::nullopt;
    }
    storeHeight(display, height);
    log().debug("getMenuBarHeight: " + displayText(display) + " liveHeight=" + doubleDescription(height) +
                " windowID=" + std::to_string(window->windowID));
    return height;
}

double getMenuBarHeightEstimate(const Screen& screen) {
    const DisplayID display = displayID(screen);
    if (const auto live = getMenuBarHeight(screen)) {
        log().debug("getMenuBarHeightEstimate: " + displayText(display) + " live=" + doubleDescription(*live));
        return *live;
    }
    // getMenuBarHeight has already looked in the cache, so a hit here means that a height was
    // stored in the meantime, as a background retry can do.
    if (const auto cached = cachedHeight(display)) {
        log().debug("getMenuBarHeightEstimate: " + displayText(display) + " cacheHit=" + doubleDescription(*cached));
        return *cached;
    }
    const bool notched = hasNotch(screen);
    // The fallback is returned but not cached, so it never hides a real height read later. A
    // notched screen gets 37, another one whatever the status bar reports.
    const double fallback = notched ? kNotchedMenuBarHeight : PlatformBinding::platform().statusBar().thickness();
    log().notice("getMenuBarHeightEstimate: " + displayText(display) + " FALLBACK hasNotch=" +
                 (notched ? "true" : "false") + " fallback=" + doubleDescription(fallback));
    return fallback;
}

// Pending retries are left in place, so one that is under way can still store a height after this.
void invalidateMenuBarHeightCache() {
    DisplayCache& cache = DisplayCache::shared();
    std::lock_guard lock(cache.lock);
    cache.menuBarHeights.clear();
}

}  // namespace vell::ScreenGeometry
