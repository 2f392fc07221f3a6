/*
 * Hides the cursor for the length of a move and puts it back afterwards. The first half records
 * the pointer's location and the start time, then hides the cursor for a bounded duration; the
 * second half takes those values and returns the pointer to its place, unless mouse input has
 * arrived since the start. If hiding was not requested, both halves leave the cursor alone.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

// The hardware pointer and scroll events that tell the person used the mouse: every mouse event and the scroll.
constexpr EventMask kPointerEventTypes = kAnyMouseEventMask | eventMaskBit(EventType::scrollWheel);

constexpr Duration kMinimumPointerWatchdog = std::chrono::seconds(10);
constexpr Duration kPointerWatchdogPerAttempt = std::chrono::seconds(4);
constexpr Duration kPointerWatchdogMargin = std::chrono::milliseconds(100);

}  // namespace

// The latest of these events is asked for at once: it is as recent as the start exactly when one of them is.
bool MoveEngine::hasPointerInputSince(EventSystem& events, Duration elapsed) {
    const std::chrono::duration<double> since(
        events.secondsSinceLastEventOfTypes(EventSourceStateID::hidSystem, kPointerEventTypes));
    // An event exactly as old as the start counts as input. For a move begun 300 ms ago, a last
    // event 200 ms old gives true and one 500 ms old gives false.
    return !(elapsed < since);
}

// An explicit time-out is used as given, even below the 10 s minimum. Otherwise 8 attempts give 8
// × 4 s + 100 ms = 32.1 s, while 1 attempt gives 4.1 s and is raised to 10 s. Attempt counts below
// one are treated as one.
Duration MoveEngine::movePointerWatchdog(const MoveOptions& options) {
    if (options.watchdogTimeout) return *options.watchdogTimeout;
    const Duration perAttempts = kPointerWatchdogPerAttempt * std::max<std::int64_t>(options.maxMoveAttempts, 1) +
                                 kPointerWatchdogMargin;
    return std::max(kMinimumPointerWatchdog, perAttempts);
}

MoveEngine::MovePointer MoveEngine::hidePointerForMove(const MoveOptions& options,
                                                                       const MoveTransactionBudget& budget) {
    if (!options.hideCursorAcrossAttempts) return {.start = ContinuousClock::now()};
    const auto pointerEvent = platform_.events().createEvent();
    if (!pointerEvent) throw EventError(EventError::Kind::missingMouseLocation);
    MovePointer pointer{.location = pointerEvent->location(), .cursorHidden = true, .start = ContinuousClock::now()};
    // The budget is checked before the cursor is hidden, so running out of time here throws with
    // the cursor still showing.
    const Duration remaining = budget.remaining();
    if (remaining <= Duration::zero()) throw MoveDeadlineExceeded();
    MouseHelpers::hideCursor(std::min(remaining, movePointerWatchdog(options)));
    return pointer;
}

void MoveEngine::restorePointerAfterMove(Point location, bool cursorHidden, ContinuousInstant start) const {
    requireMainActor();
    if (!cursorHidden) return;
    // Kept at zero or above, since it is compared with the age of the last event.
    const Duration elapsed = std::max(ContinuousClock::now() - start, Duration::zero());
    if (hasPointerInputSince(platform_.events(), elapsed)) {
        log_.debug("move: preserving physical pointer movement made during the transaction");
    } else {
        MouseHelpers::warpCursor(location);
    }
    // Runs on both branches to end the hiding, and after the warp, so the cursor does not reappear
    // where the move left it.
    MouseHelpers::showCursor();
}

}  // namespace vell
