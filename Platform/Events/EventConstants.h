#pragma once

#include "Platform/FlagSet/FlagSet.h"

#include <cstdint>

namespace vell {

// Event types, numbered as Core Graphics numbers them.
enum class EventType : std::uint32_t {
    null = 0,
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    // AppKit's, never posted: the pointer left a window it had been over, handed to that window alone.
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    scrollWheel = 22,
    tabletPointer = 23,
    tabletProximity = 24,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
    // Handed to a tap's callback, not posted: the tap was switched off.
    tapDisabledByTimeout = 0xFFFFFFFEu,
    tapDisabledByUserInput = 0xFFFFFFFFu,
};

// A set of event types, one bit per type number.
enum class EventMask : std::uint64_t {};
VELL_FLAG_SET(EventMask)

constexpr EventMask eventMaskBit(EventType type) {
    const auto number = static_cast<std::uint32_t>(type);
    return number < 64 ? static_cast<EventMask>(std::uint64_t{1} << number) : EventMask{};
}

inline constexpr EventMask kAnyEventMask = static_cast<EventMask>(~std::uint64_t{0});

inline constexpr EventMask kAnyMouseEventMask = eventMaskBit(EventType::leftMouseDown) |
    eventMaskBit(EventType::leftMouseUp) | eventMaskBit(EventType::rightMouseDown) |
    eventMaskBit(EventType::rightMouseUp) | eventMaskBit(EventType::mouseMoved) |
    eventMaskBit(EventType::leftMouseDragged) | eventMaskBit(EventType::rightMouseDragged) |
    eventMaskBit(EventType::otherMouseDown) | eventMaskBit(EventType::otherMouseUp) |
    eventMaskBit(EventType::otherMouseDragged);

constexpr bool isMouseEvent(EventType type) { return hasAny(kAnyMouseEventMask, eventMaskBit(type)); }

// Modifier flags of an event.
enum class EventFlags : std::uint64_t {
    shift = 0x20000,
    control = 0x40000,
    option = 0x80000,
    command = 0x100000,
};
VELL_FLAG_SET(EventFlags)

// Fields of an event, by Core Graphics field number. Each is an integer field but the point deltas, which are
// double fields (Event::doubleField).
enum class EventField : std::uint32_t {
    mouseEventClickState = 1,
    mouseEventButtonNumber = 3,
    keyboardEventKeycode = 9,
    // Lines turned on the vertical and the horizontal axis.
    scrollWheelEventDeltaAxis1 = 11,
    scrollWheelEventDeltaAxis2 = 12,
    eventTargetUnixProcessID = 40,
    eventSourceUserData = 42,
    eventSourceStateID = 45,
    // The window server's own record of the window an event is aimed at; it has no public name.
    windowServerWindowNumber = 51,
    windowUnderMousePointer = 91,
    windowUnderMousePointerThatCanHandleThisEvent = 92,
    // Points scrolled on the vertical and the horizontal axis, with the fractions a trackpad gives.
    scrollWheelEventPointDeltaAxis1 = 96,
    scrollWheelEventPointDeltaAxis2 = 97,
};

enum class EventSourceStateID : std::int32_t { privateState = -1, combinedSession = 0, hidSystem = 1 };

enum class MouseButton : std::uint32_t { left = 0, right = 1, center = 2 };

}  // namespace vell
