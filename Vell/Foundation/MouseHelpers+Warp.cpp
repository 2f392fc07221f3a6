#include "Vell/Foundation/CursorState.h"
#include "Vell/Foundation/MouseHelpers.h"

namespace vell::MouseHelpers {

namespace {

struct Platform {
    Cursor& cursor;
    EventSystem& events;
};

Platform boundPlatform() {
    auto& state = CursorState::shared();
    std::lock_guard lock(state.mutex);
    return {*state.cursor, *state.events};
}

}  // namespace

void warpCursor(Point point) {
    const Platform platform = boundPlatform();
    const CGError error = platform.cursor.warp(point);
    if (error == CGError::success) return;
    mouseHelpersLog().warning("CGWarpMouseCursorPosition failed (error: " + errorCodeText(error) +
                              "), falling back to CGEvent mouseMoved");
    const auto source = platform.events.createEventSource(EventSourceStateID::combinedSession);
    if (!source) {
        mouseHelpersLog().error("Failed to create fallback mouseMoved event");
        return;
    }
    platform.events.post(source->mouseEvent(EventType::mouseMoved, point, MouseButton::left),
                         EventTapLocation::sessionEventTap());
}

}  // namespace vell::MouseHelpers
