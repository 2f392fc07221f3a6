#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/ItemManager/EventError.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace vell {

namespace {

// The hardware pointer and scroll events that tell the person used the mouse, in the order they are asked.
constexpr std::array kPointerEventTypes = {
    EventType::mouseMoved,      EventType::scrollWheel,       EventType::leftMouseDown,     EventType::leftMouseUp,
    EventType::rightMouseDown,  EventType::rightMouseUp,      EventType::otherMouseDown,    EventType::otherMouseUp,
    EventType::leftMouseDragged, EventType::rightMouseDragged, EventType::otherMouseDragged,
};

constexpr Duration kMinimumPointerWatchdog = std::chrono::seconds(10);
constexpr Duration kPointerWatchdogPerAttempt = std::chrono::seconds(4);
constexpr Duration kPointerWatchdogMargin = std::chrono::milliseconds(100);

}  // namespace

bool MoveEngine::hasPointerInputSince(EventSystem& events, Duration elapsed) {
    return std::ranges::any_of(kPointerEventTypes, [&](EventType type) {
        const auto since = std::chrono::duration<double>(events.secondsSinceLastEventType(EventSourceStateID::hidSystem, type));
        return !(elapsed < since);
    });
}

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
    const Duration remaining = budget.remaining();
    if (remaining <= Duration::zero()) throw MoveDeadlineExceeded();
    MouseHelpers::hideCursor(std::min(remaining, movePointerWatchdog(options)));
    return pointer;
}

void MoveEngine::restorePointerAfterMove(Point location, bool cursorHidden, ContinuousInstant start) const {
    requireMainActor();
    if (!cursorHidden) return;
    const Duration elapsed = std::max(ContinuousClock::now() - start, Duration::zero());
    if (hasPointerInputSince(platform_.events(), elapsed)) {
        log_.debug("move: preserving physical pointer movement made during the transaction");
    } else {
        MouseHelpers::warpCursor(location);
    }
    MouseHelpers::showCursor();
}

}  // namespace vell
