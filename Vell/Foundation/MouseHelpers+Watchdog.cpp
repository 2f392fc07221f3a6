/*
 * Arms a delayed task that forces the pointer visible, and does the forcing when it fires. Each
 * arming takes a new generation number, and a firing task acts only while its number is still the
 * current one.
 */
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Events/Cursor.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Vell/Foundation/CursorState.h"
#include "Vell/Foundation/MouseHelpers.h"

#include <algorithm>

namespace vell::MouseHelpers {

namespace {

Task<void> watchdog(ContinuousInstant deadline, std::int64_t generation) {
    // A deadline already past gives a zero wait instead of a negative one.
    co_await sleep(std::max(deadline - ContinuousClock::now(), Duration::zero()));
    checkCancellation();
    forceShowCursor("watchdog timeout", generation);
}

}  // namespace

// The caller must hold state.mutex, as this does not lock. With a watchdog due in 5 s, a request
// for 3 s returns false and leaves it; one for 6 s cancels and replaces it.
bool scheduleWatchdog(CursorState& state, Duration duration) {
    const ContinuousInstant deadline = ContinuousClock::now() + duration;
    if (state.watchdogTask && state.watchdogDeadline >= deadline) return false;
    state.watchdogTask.cancel();
    const std::int64_t generation = ++state.generation;
    state.watchdogTask = startTask(WorkerPool::shared(), watchdog(deadline, generation));
    state.watchdogDeadline = deadline;
    return true;
}

void forceShowCursor(const std::string& reason, std::int64_t generation) {
    auto& state = CursorState::shared();
    std::unique_lock lock(state.mutex);
    if (generation != state.generation) {
        lock.unlock();
        mouseHelpersLog().debug("Stale cursor watchdog fired (reason: " + reason + "), ignoring");
        return;
    }
    state.hideCount = 0;
    state.watchdogTask.detach();  // cleared, not cancelled: it is the watchdog running this
    // Still current, so its binding has not ended: the platform is bound.
    const CGError error = PlatformBinding::platform().cursor().show();
    if (error == CGError::success) {
        state.pointerHidden = false;
        lock.unlock();
        mouseHelpersLog().info("Cursor force-shown (reason: " + reason + ")");
        return;
    }
    // The task was cleared above, so this arms a new one, which tries the show again after the
    // default time.
    const bool rearmed = scheduleWatchdog(state, kDefaultWatchdogTime);
    lock.unlock();
    mouseHelpersLog().error("Force show cursor failed (reason: " + reason + ", error: " + errorCodeText(error) +
                            ", rearmed: " + (rearmed ? "true" : "false") + ")");
}

}  // namespace vell::MouseHelpers
