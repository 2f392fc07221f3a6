#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/WindowServer/CGError.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <cstdint>
#include <mutex>
#include <string>

// The bookkeeping behind MouseHelpers, shared by its files (and read by its tests).
namespace vell::MouseHelpers {

// The process's one cursor state. Every field is read and written with `mutex` held; the platform's hide and
// show calls are made with it held too, so the count and the real pointer change together.
struct CursorState {
    std::mutex mutex;
    std::int64_t hideCount = 0;
    TaskHandle<void> watchdogTask;  // empty while no watchdog is armed
    ContinuousInstant watchdogDeadline = ContinuousClock::now();
    std::int64_t generation = 0;  // the current watchdog's number; a watchdog acts only while it is current
    // Whether the platform pointer is hidden by us. Usually the same as hideCount > 0, but a failed show leaves
    // it hidden at count 0 until a watchdog retries; a hide in between must not hide it a second time, or the
    // platform's own count would stay one above ours and the pointer hidden for good.
    bool pointerHidden = false;

    static CursorState& shared();
    // The same, tied first to the platform bound to the process: when that binding ends, the watchdog is
    // cancelled, the count forgotten, and a watchdog already past its cancellation check finds itself stale.
    // The helpers' entry points take the state this way; a firing watchdog, which may outlive its binding, does
    // not.
    static CursorState& bound();
};

const DiagLog& mouseHelpersLog();

// The decimal code of a failed platform call, as the log lines show it.
std::string errorCodeText(CGError error);

// With `state.mutex` held: arms a watchdog that fires `duration` from now, unless one is armed to fire at or
// after that. Answers whether it armed a new one.
bool scheduleWatchdog(CursorState& state, Duration duration);

// What a watchdog does when it fires: unless `generation` is no longer current, forgets every outstanding hide
// and shows the pointer; when even that fails, arms a one-second watchdog to try again.
void forceShowCursor(const std::string& reason, std::int64_t generation);

}  // namespace vell::MouseHelpers
