/*
 * Counts hides and calls the platform only at the ends: the first hide hides the pointer, and the
 * show that brings the count to zero shows it. The count, the hidden flag and the watchdog share
 * one mutex, which is released before logging.
 */
#include "Vell/Foundation/MouseHelpers.h"

#include "Platform/Events/Cursor.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Vell/Foundation/CursorState.h"

namespace vell::MouseHelpers {

void hideCursor(std::optional<Duration> watchdogTime) {
    auto& state = CursorState::bound();
    std::unique_lock lock(state.mutex);
    const std::int64_t oldCount = state.hideCount++;
    // The flag stays true after a show that failed, so a hide from zero then skips the platform
    // call and only counts.
    if (oldCount == 0 && !state.pointerHidden) {
        const CGError error = PlatformBinding::platform().cursor().hide();
        if (error != CGError::success) {
            // Nothing was hidden, so the count returns to zero and no watchdog is armed.
            state.hideCount = 0;
            lock.unlock();
            mouseHelpersLog().error("CGDisplayHideCursor failed with error code " + errorCodeText(error));
            return;
        }
        state.pointerHidden = true;
    }
    const Duration duration = watchdogTime.value_or(kDefaultWatchdogTime);
    const bool armed = scheduleWatchdog(state, duration);
    lock.unlock();
    if (armed) mouseHelpersLog().debug("Cursor watchdog scheduled for " + durationDescription(duration));
}

void showCursor() {
    auto& state = CursorState::bound();
    std::unique_lock lock(state.mutex);
    if (state.hideCount < 1) {
        lock.unlock();
        mouseHelpersLog().debug("showCursor called with count already zero");
        return;
    }
    // Two hides need two shows: the first takes the count from 2 to 1 and returns with the
    // watchdog still armed.
    if (--state.hideCount > 0) return;
    const CGError error = PlatformBinding::platform().cursor().show();
    if (error == CGError::success) {
        state.pointerHidden = false;
        state.watchdogTask = {};  // cancels it
        ++state.generation;       // and one already on its way finds itself stale
        return;
    }
    scheduleWatchdog(state, kDefaultWatchdogTime);  // its firing retries the show
    lock.unlock();
    mouseHelpersLog().error("CGDisplayShowCursor failed with error code " + errorCodeText(error) +
                            ", watchdog kept armed");
}

}  // namespace vell::MouseHelpers
