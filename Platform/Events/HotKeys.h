#pragma once

#include "Platform/Concurrency/Subscription.h"

#include <functional>

#include <cstdint>
#include <optional>

namespace vell {

// The system's global hot keys (Carbon's RegisterEventHotKey and its event handler): a process claims a key code
// with modifiers, and the system sends it a pressed and a released event for that combination wherever the
// person types it, instead of sending the key to the frontmost application.

using OSStatus = std::int32_t;

namespace hotKeyStatus {
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;  // another registration holds the combination
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;  // no such registration of this process
}  // namespace hotKeyStatus

// Carbon's modifier masks, as hot keys are registered with them.
namespace carbonModifiers {
inline constexpr std::uint32_t cmdKey = 0x100;
inline constexpr std::uint32_t shiftKey = 0x200;
inline constexpr std::uint32_t optionKey = 0x800;
inline constexpr std::uint32_t controlKey = 0x1000;
}  // namespace carbonModifiers

// What the registrant names a hot key by: its four-character signature and a number of its own.
struct EventHotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;

    bool operator==(const EventHotKeyID&) const = default;
};

// The system's reference to one registration.
using EventHotKeyRef = std::uint64_t;

struct HotKeyRegistration {
    OSStatus status = hotKeyStatus::noErr;
    std::optional<EventHotKeyRef> reference;  // present only when the status is noErr

    bool operator==(const HotKeyRegistration&) const = default;
};

struct HotKeyEvent {
    enum class Kind { pressed, released };
    Kind kind = Kind::pressed;
    EventHotKeyID hotKeyID;

    bool operator==(const HotKeyEvent&) const = default;
};

// Runs for each event of the process's hot keys; answers noErr when it handled the event, else
// eventNotHandledErr, so the system passes the event on.
using HotKeyEventHandler = std::function<OSStatus(const HotKeyEvent&)>;

// The handler installed on the event dispatcher target (InstallEventHandler): in place while `installation`
// lives, which the status noErr alone brings.
struct HotKeyHandlerInstallation {
    OSStatus status = hotKeyStatus::noErr;
    std::optional<Subscription> installation;
};

class HotKeys {
public:
    virtual ~HotKeys() = default;

    virtual HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, EventHotKeyID id) = 0;
    virtual OSStatus unregisterHotKey(EventHotKeyRef reference) = 0;
    // The handler receives the pressed and released events of this process's hot keys on the main run loop.
    virtual HotKeyHandlerInstallation installEventHandler(HotKeyEventHandler handler) = 0;
};

}  // namespace vell
