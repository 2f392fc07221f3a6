#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Events/HotKeys.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/Locked.h"
#include "Vell/Input/KeyCombination.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vell {

// Where the application's global hot keys are registered with the system, unregistered, and dispatched back to
// their handlers by identifier. Every registration carries the signature 'Zel ' and an identifier from one
// process-wide sequence that advances on every attempt, failed ones included, and is never reused. One handler
// is installed with the system, together with subscriptions to the menus' tracking, on the first registration
// that gets that far; a failed installation leaves nothing behind and is tried again at the next registration.
// While a menu of the application tracks, every hot key is taken away from the system and given back when it
// closes; one the system then refuses is dropped. Every failure is logged under "HotkeyRegistry".
//
// Main thread. The table sits behind a lock that is held while the system is asked to unregister (and, on
// resuming, to register) a hot key, never while a handler runs; it is not recursive. A registry that is
// destroyed removes its handler and the hot keys it still holds.
class HotkeyRegistry {
public:
    enum class EventKind { keyUp, keyDown };

    // 'Zel ', big-endian.
    static constexpr std::uint32_t kSignature = 0x5A656C20;

    struct Registration {
        EventKind eventKind;
        KeyCode key;
        Modifiers modifiers;
        EventHotKeyID hotKeyID;
        std::optional<EventHotKeyRef> hotKeyRef;  // none while suspended
        std::function<void()> handler;
    };

    struct MutableState {
        std::map<std::uint32_t, std::shared_ptr<Registration>> registrations;
        std::vector<Subscription> cancellables;
    };

    explicit HotkeyRegistry(HotKeys& hotKeys, DiagLog log = DiagLog("HotkeyRegistry"));
    ~HotkeyRegistry();
    HotkeyRegistry(const HotkeyRegistry&) = delete;
    HotkeyRegistry& operator=(const HotkeyRegistry&) = delete;

    // Registers the combination so that `handler` runs on its event of `kind`; answers the registration's
    // identifier, or none when there is no combination, the handler cannot be installed, the identifier is
    // taken or the system refuses (each logged).
    std::optional<std::uint32_t> registerHotkey(const std::optional<KeyCombination>& combination, EventKind kind,
                                                std::function<void()> handler);

    // Calls `body` with the table under the lock; `body` must not take the lock again.
    template <class Body>
    decltype(auto) withLockedState(Body&& body) {
        return state_.withLock(std::forward<Body>(body));
    }
    // On the locked state: takes the registration's hot key away from the system and clears its reference,
    // leaving it in the table; the caller removes it when it ends the registration.
    void unregister(MutableState& state, std::uint32_t id);

    // The dispatch of one event: noErr when a handler ran, else eventNotHandledErr.
    OSStatus handleEvent(const HotKeyEvent& event);

    // On the menus' tracking: every hot key away from the system, and back.
    void suspendRegistrations();
    void resumeRegistrations(MutableState& state);

    // The identifier the next registration attempt uses.
    static std::uint32_t nextID() { return nextID_; }

private:
    OSStatus installEventHandler();

    static inline std::uint32_t nextID_ = 0;

    HotKeys& hotKeys_;
    const DiagLog diagLog_;
    std::optional<Subscription> eventHandlerRef_;
    Locked<MutableState> state_;
};

}  // namespace vell
