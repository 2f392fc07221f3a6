/*
 * Arms two triggers that put temporarily shown items back: a one-shot timer and a change of the
 * frontmost application. Each starts the rehide as a task of its own, and neither disarms the
 * other here. A new call replaces both.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/DropFirst.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DoubleDescription.h"

#include <chrono>

namespace vell {

namespace {

constexpr double kDefaultRehideInterval = 15.0;
constexpr Duration kFrontmostApplicationQuietPeriod = std::chrono::milliseconds(200);

}  // namespace

void MenuBarItemManager::runRehideTimer(std::optional<double> interval) {
    const double rehideInterval = interval.value_or(kDefaultRehideInterval);
    log_.debug("Running rehide timer for interval: " + doubleDescription(rehideInterval));
    // Both old triggers are dropped before new ones are made, so a repeated call restarts the wait
    // instead of adding a second one.
    rehideTimer.set(Subscription());
    rehideCancellable.set(Subscription());

    const std::weak_ptr<const bool> alive = alive_;
    const auto startRehide = [this, alive] {
        if (alive.expired()) return;
        tasks_.add(startTask(RunLoop::main(), rehideTemporarilyShownItems(false, false)));
    };
    const TimerId timer =
        RunLoop::main().postAfter(seconds(rehideInterval), [this, alive, startRehide] {
            if (alive.expired()) return;
            log_.debug("Rehide timer fired");
            startRehide();
        }, RunLoopMode::defaultMode);
    // Wraps the timer in a subscription whose end cancels it; this is what lets the reset above
    // stop a pending timer.
    rehideTimer.set(Subscription([timer] { RunLoop::main().cancel(timer); }));
    // The application frontmost as the watch begins is no change.
    rehideCancellable.set(platform_.workspace().frontmostApplicationChanges() | dropFirst() |
                          debounce(kFrontmostApplicationQuietPeriod, RunLoop::main()) |
                          sink([startRehide](const std::optional<RunningApplication>&) { startRehide(); }));
}

}  // namespace vell
