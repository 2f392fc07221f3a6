/*
 * Moves the pointer directly and, when that is refused, posts a mouse-moved event for the same
 * point at the session tap. Failures are only logged, so callers get no result.
 */
#include "Platform/Events/Cursor.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Vell/Foundation/CursorState.h"
#include "Vell/Foundation/MouseHelpers.h"

namespace vell::MouseHelpers {

void warpCursor(Point point) {
    Platform& platform = PlatformBinding::platform();
    const CGError error = platform.cursor().warp(point);
    if (error == CGError::success) return;
    mouseHelpersLog().warning("CGWarpMouseCursorPosition failed (error: " + errorCodeText(error) +
                              "), falling back to CGEvent mouseMoved");
    const auto source = platform.events().createEventSource(EventSourceStateID::combinedSession);
    // Without a source no event can be built, so the move is given up.
    if (!source) {
        mouseHelpersLog().error("Failed to create fallback mouseMoved event");
        return;
    }
    platform.events().post(source->mouseEvent(EventType::mouseMoved, point, MouseButton::left),
                           EventTapLocation::sessionEventTap());
}

}  // namespace vell::MouseHelpers
