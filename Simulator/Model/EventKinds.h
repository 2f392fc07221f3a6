/*
 * Sorts event types into four groups that share no type, with the left, right and other mouse
 * buttons treated alike.
 */
#pragma once

#include "Platform/Events/EventConstants.h"

namespace vell::sim {

// The kinds of event the window server routes and hands out alike.

inline bool isKeyboardEvent(EventType type) {
    // Pressing or releasing a modifier key alone sends flagsChanged instead of keyDown or keyUp,
    // so it has to count here.
    return type == EventType::keyDown || type == EventType::keyUp || type == EventType::flagsChanged;
}

inline bool isMouseDown(EventType type) {
    return type == EventType::leftMouseDown || type == EventType::rightMouseDown || type == EventType::otherMouseDown;
}

inline bool isMouseUp(EventType type) {
    return type == EventType::leftMouseUp || type == EventType::rightMouseUp || type == EventType::otherMouseUp;
}

inline bool isMouseDragged(EventType type) {
    return type == EventType::leftMouseDragged || type == EventType::rightMouseDragged ||
           type == EventType::otherMouseDragged;
}

}  // namespace vell::sim
