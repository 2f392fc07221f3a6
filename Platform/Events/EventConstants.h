#pragma once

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
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
    // Handed to a tap's callback, not posted: the tap was switched off.
    tapDisabledByTimeout = 0xFFFFFFFEu,
    tapDisabledByUserInput = 0xFFFFFFFFu,
};

// A set of event types, one bit per type number.
using EventMask = std::uint64_t;

constexpr EventMask eventMaskBit(EventType type) {
    const auto number = static_cast<std::uint32_t>(type);
    return number < 64 ? EventMask{1} << number : 0;
}

inline constexpr EventMask kAnyMouseEventMask = eventMaskBit(EventType::leftMouseDown) |
    eventMaskBit(EventType::leftMouseUp) | eventMaskBit(EventType::rightMouseDown) |
    eventMaskBit(EventType::rightMouseUp) | eventMaskBit(EventType::mouseMoved) |
    eventMaskBit(EventType::leftMouseDragged) | eventMaskBit(EventType::rightMouseDragged) |
    eventMaskBit(EventType::otherMouseDown) | eventMaskBit(EventType::otherMouseUp) |
    eventMaskBit(EventType::otherMouseDragged);

constexpr bool isMouseEvent(EventType type) { return (eventMaskBit(type) & kAnyMouseEventMask) != 0; }

// Modifier flags of an event.
using EventFlags = std::uint64_t;
namespace eventFlags {
inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags option = 0x80000;
inline constexpr EventFlags command = 0x100000;
}  // namespace eventFlags

// Integer fields of an event, by Core Graphics field number.
enum class EventField : std::uint32_t {
    mouseEventClickState = 1,
    mouseEventButtonNumber = 3,
    eventTargetUnixProcessID = 40,
    eventSourceUserData = 42,
    eventSourceStateID = 45,
    // The window server's own record of the window an event is aimed at; it has no public name.
    windowServerWindowNumber = 51,
    windowUnderMousePointer = 91,
    windowUnderMousePointerThatCanHandleThisEvent = 92,
};

enum class EventSourceStateID : std::int32_t { privateState = -1, combinedSession = 0, hidSystem = 1 };

enum class MouseButton : std::uint32_t { left = 0, right = 1, center = 2 };

}  // namespace vell
