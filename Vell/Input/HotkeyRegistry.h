#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Events/HotKeys.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Input/KeyCombination.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace vell {

// Where the application's global hot keys are registered with the system, unregistered, and dispatched back to
// their handlers by identifier. One per process, made by the hotkeys settings; main thread only.
class HotkeyRegistry {
public:
    enum class EventKind { keyUp, keyDown };

    // Every hot key of the application carries this signature, 'Zel '.
    static constexpr std::uint32_t kSignature = 0x5A656C20;

    explicit HotkeyRegistry(HotKeys& hotKeys, DiagLog log = DiagLog("HotkeyRegistry"));
    HotkeyRegistry(const HotkeyRegistry&) = delete;
    HotkeyRegistry& operator=(const HotkeyRegistry&) = delete;

    // Registers the combination so that `handler` runs on its event of `kind`; answers the registration's
    // identifier, or none when there is no combination or the system refuses it (each failure logged).
    std::optional<std::uint32_t> registerHotkey(const std::optional<KeyCombination>& combination, EventKind kind,
                                                std::function<void()> handler);
    // Takes the hot key of the registration away from the system and forgets the registration.
    void unregister(std::uint32_t id);

private:
    struct Registration {
        EventKind kind;
        EventHotKeyRef reference;
        std::function<void()> handler;
    };

    void installEventHandler();
    void handleEvent(const HotKeyEvent& event) const;

    // The identifier the next registration attempt uses; one sequence for the process.
    static inline std::uint32_t nextID_ = 0;

    HotKeys& hotKeys_;
    const DiagLog diagLog_;
    std::optional<Subscription> eventHandler_;
    std::map<std::uint32_t, Registration> registrations_;
};

}  // namespace vell
