/*
 * Decides when the menu-bar colours are sampled; the sampling itself happens in
 * updateAverageColors. Samples are triggered by the settings window, by space and screen changes,
 * by waking displays and by an appearance that needs adaptive colours, some once and some on a
 * repeating timer. Going to sleep saves the current colours, and waking restores them while a
 * short poll waits for the real ones to settle. All of this state belongs to the main thread, and
 * the tasks are held by the manager so that they end with it.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/Concurrency/AsyncValues.h"
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Concurrency/TimerPublisher.h"
#include "Platform/Host/Host.h"
#include "Platform/Platform.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

// The refreshes' tolerances (10 s and 5 s) are met by the platform's timers, which fire at their deadlines.
constexpr Duration kSettingsRefreshInterval = std::chrono::seconds(60);
constexpr Duration kAdaptiveRefreshInterval = std::chrono::seconds(30);
constexpr Duration kWakePollInterval = std::chrono::seconds(1);
// A limit on the whole poll, for a wake after which the colours never change or never settle.
constexpr Duration kWakePollLimit = std::chrono::seconds(10);

// A repeating timer on the main loop in its default mode, so that it waits while a menu tracks; its first tick
// comes one interval after it starts.
Subscription repeatingDefaultModeTimer(Duration interval, std::function<void()> tick) {
    return timerPublisher(interval, RunLoop::main(), RunLoopMode::defaultMode) |
           sink([tick = std::move(tick)](ContinuousInstant) { tick(); });
}

}  // namespace

// The needs of the configuration in force now. The qualified call is required, because this
// member's name hides the free function.
MenuBarAdaptiveColorNeeds MenuBarManager::adaptiveColorNeeds() {
    requireMainActor();
    return vell::adaptiveColorNeeds(
        appearance_.effectiveConfiguration.get().currentPartialConfiguration(platform_.host()));
}

void MenuBarManager::startColorTask(Task<void> task) {
    colorTasks_.add(startTask(RunLoop::main(), std::move(task)));
}

void MenuBarManager::handleSettingsWindowVisibility(bool isVisible) {
    requireMainActor();
    if (!isVisible) {
        // Replacing the subscription with an empty one stops the timer.
        averageColorRefreshCancellable = Subscription();
        return;
    }
    // The timer's first tick is an interval away, so one sample is taken at once.
    startColorTask(updateAverageColors());
    averageColorRefreshCancellable =
        repeatingDefaultModeTimer(kSettingsRefreshInterval, [this] { startColorTask(updateAverageColors()); });
}

void MenuBarManager::handleActiveSpaceOrScreenChange() {
    requireMainActor();
    if (isSettingsWindowVisible() || adaptiveColorNeeds().any()) startColorTask(updateAverageColors());
}

void MenuBarManager::handleScreensDidSleep() {
    requireMainActor();
    // Saved before the displays go dark, for handleScreensDidWake to put back.
    sleepColorCache.set(averageColors.get());
    areDisplaysAsleep = true;
}

void MenuBarManager::handleScreensDidWake() {
    requireMainActor();
    // Cleared before anything is started, since updateAverageColors does nothing while it is set.
    areDisplaysAsleep = false;
    if (!adaptiveColorNeeds().any()) return;
    const auto cached = sleepColorCache.get();
    if (!cached) {
        startColorTask(updateAverageColors());
        return;
    }
    // Whatever a batch still running captured belongs to before the wake.
    ++captureGeneration;
    // Shows the colours from before the sleep at once, so the bar does not take on a passing
    // colour while the wallpaper comes back.
    averageColors.set(*cached);
    if (const auto screen = ScreenGeometry::screenWithActiveMenuBar()) {
        const auto found = cached->find(ScreenGeometry::displayID(*screen));
        if (found != cached->end()) averageColorInfo.set(found->second);
    }
    // Each wake starts its poll from a clean state; a change or a count left from an earlier wake
    // could end this one too soon.
    wakePollPrevColors.set(std::nullopt);
    wakePollStableCount.set(0);
    wakePollDidChange.set(false);
    wakePollStartTime.set(ContinuousClock::now());
    wakePollTimer = repeatingDefaultModeTimer(kWakePollInterval, [this] { startColorTask(pollAfterWake()); });
}

// One tick of the poll. It ends once the colours have moved away from the saved ones and then read
// the same twice in a row, or when the time limit is reached.
Task<void> MenuBarManager::pollAfterWake() {
    requireMainActor();
    // The task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    const auto endPoll = [this] {
        // Forgets the saved colours as well, so the next wake relies on a new save.
        sleepColorCache.set(std::nullopt);
        wakePollTimer = Subscription();
    };
    if (const auto start = wakePollStartTime.get(); start && ContinuousClock::now() - *start >= kWakePollLimit) {
        endPoll();
        co_return;
    }
    co_await updateAverageColors();
    // The manager may have gone during the wait, so nothing of it is read before this check.
    if (isTaskCancelled()) co_return;
    const auto current = averageColors.get();
    const auto cached = sleepColorCache.get();
    // Once set this stays set, so a return to the saved colours still counts as a change that can
    // settle.
    if (!wakePollDidChange.get() && cached && current != *cached) wakePollDidChange.set(true);
    if (wakePollDidChange.get()) {
        // With A saved and readings A, B, B, the second reading marks the change and differs from
        // the one before, and the third matches it and ends the poll. Readings that stay at A run
        // until the limit.
        if (wakePollPrevColors.get() == current) {
            wakePollStableCount.set(wakePollStableCount.get() + 1);
            if (wakePollStableCount.get() >= 1) {
                endPoll();
                co_return;
            }
        } else {
            wakePollStableCount.set(0);
        }
    }
    wakePollPrevColors.set(current);
}

// Samples now with retries, then keeps up by timer and by wallpaper changes. A wallpaper change
// gets the retries too, while a timer tick makes a single attempt because another follows.
void MenuBarManager::startAdaptiveRefresh() {
    startColorTask(updateAverageColorsWithRetry());
    adaptiveColorRefreshCancellable =
        repeatingDefaultModeTimer(kAdaptiveRefreshInterval, [this] { startColorTask(updateAverageColors()); });
    // The monitor is the manager's own and reports nothing once it has gone.
    wallpaperChangeMonitor_.onChange = [this] { startColorTask(updateAverageColorsWithRetry()); };
    wallpaperChangeMonitor_.start();
}

void MenuBarManager::stopAdaptiveRefresh() {
    adaptiveColorRefreshCancellable = Subscription();
    wallpaperChangeMonitor_.stop();
}

Task<void> MenuBarManager::observeAppearanceConfiguration() {
    requireMainActor();
    // The task's handle is the manager's: a manager gone before the task first ran has cancelled it.
    if (isTaskCancelled()) co_return;
    AsyncValues<MenuBarAppearanceConfigurationV2> configurations = appearance_.effectiveConfiguration.values();
    // Empty until the first configuration has been handled, so that one always counts as a change.
    std::optional<MenuBarAdaptiveColorNeeds> lastNeeds;
    while (true) {
        std::optional<MenuBarAppearanceConfigurationV2> configuration;
        try {
            configuration = co_await configurations.next();
        } catch (const CancellationError&) {
            co_return;
        }
        if (!configuration || isTaskCancelled()) co_return;
        const MenuBarAdaptiveColorNeeds needs =
            vell::adaptiveColorNeeds(configuration->currentPartialConfiguration(platform_.host()));
        // Most edits of an appearance leave the needs as they were, and the refresh then runs on
        // untouched.
        if (lastNeeds == needs) continue;
        if (!needs.any()) {
            stopAdaptiveRefresh();
        } else if (lastNeeds && lastNeeds->any()) {
            // The timer and the monitor already run, so one new sample is enough. Going from an
            // adaptive tint to an adaptive gradient comes here, as the palette is now needed as
            // well.
            startColorTask(updateAverageColorsWithRetry());
        } else {
            startAdaptiveRefresh();
        }
        lastNeeds = needs;
    }
}

}  // namespace vell
