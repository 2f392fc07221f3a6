#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Geometry/Geometry.h"

#include <optional>
#include <span>

// Hides and shows the pointer around synthetic mouse events, and moves it to a point. Hiding is counted, so
// that nested users (a move inside a larger layout change, a click inside a temporary show) can each hide and
// show without showing the pointer too early. Every hide arms a watchdog that forces the pointer visible again
// when the matching show never comes, so a failed or cancelled operation cannot leave the user without a
// pointer. They drive the pointer and event system of the platform bound to the process (PlatformBinding);
// when a binding ends, its watchdog is cancelled and its count forgotten. Any thread may call these.
namespace vell::MouseHelpers {

inline constexpr Duration kDefaultWatchdogTime = std::chrono::seconds(1);

// Hides the pointer, or counts one more hide, and arms the watchdog to fire `watchdogTime` from now (1 second
// when none is given) unless it is already armed to fire later: a hide extends the watchdog, never shortens it.
void hideCursor(std::optional<Duration> watchdogTime = std::nullopt);

// Counts one hide as finished and shows the pointer once none is left. Extra calls only log.
void showCursor();

// Shows the pointer again as above when it goes out of scope, however the scope ends.
struct CursorShownOnExit {
    CursorShownOnExit() = default;
    CursorShownOnExit(const CursorShownOnExit&) = delete;
    CursorShownOnExit& operator=(const CursorShownOnExit&) = delete;
    ~CursorShownOnExit() { showCursor(); }
};

// Moves the pointer to `point`, in global display coordinates with the origin at the top left of the main
// display; posts a mouse-moved event instead when the pointer cannot be moved directly.
void warpCursor(Point point);

// The centre of `rect` when a display holds it (a display's maximum edges lie outside it); none for an empty
// rectangle or a centre off every display. Where the pointer may go to reach an item.
std::optional<Point> onScreenCenter(const Rect& rect, std::span<const Rect> displayBounds);

}  // namespace vell::MouseHelpers
