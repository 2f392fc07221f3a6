/*
 * Starts a rehide pass after an interval or when the frontmost application changes, whichever
 * comes first. Both triggers run the same unforced pass, which may decide to wait and set them up
 * anew.
 */
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"

#include "Platform/Concurrency/Debounce.h"
#include "Platform/Concurrency/DropFirst.h"
#include "Platform/Concurrency/MainActor.h"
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

// The old timer and watch are cancelled first, so repeated calls push the rehide back instead of
// piling up. Without an interval the default of 15 seconds applies.
void TemporaryShows::runRehideTimer(std::optional<double> interval) {
    requireMainActor();
    const double rehideInterval = interval.value_or(kDefaultRehideInterval);
    log_.debug("Running rehide timer for interval: " + doubleDescription(rehideInterval));
    cancelRehideTimer();

    const auto startRehide = [this] {
        // The task is handed to rehides_ as the pass outlives this callback.
        rehides_.add(startTask(RunLoop::main(), rehideTemporarilyShownItems(false, false)));
    };
    const TimerId timer = RunLoop::main().postAfter(seconds(rehideInterval), [this, startRehide] {
        log_.debug("Rehide timer fired");
        startRehide();
    }, RunLoopMode::defaultMode);
    // Dropping or replacing the subscription is what cancels the pending timer.
    rehideTimer_ = Subscription([timer] { RunLoop::main().cancel(timer); });
    // The application frontmost as the watch begins is no change.
    rehideWatch_ = platform_.workspace().frontmostApplicationChanges() | dropFirst() |
                   debounce(kFrontmostApplicationQuietPeriod, RunLoop::main()) |
                   sink([startRehide](const std::optional<RunningApplication>&) { startRehide(); });
}

// Stops the triggers only; a pass that has already started is not cancelled here.
void TemporaryShows::cancelRehideTimer() {
    requireMainActor();
    rehideTimer_ = Subscription();
    rehideWatch_ = Subscription();
}

}  // namespace vell
