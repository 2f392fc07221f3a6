#pragma once

#include "Platform/Events/EventConstants.h"
#include "Platform/Events/HotKeys.h"
#include "Simulator/Model/Process.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace vell::sim {

// A key code with Carbon modifier masks: what a hot key claims.
struct HotKeyCombination {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;

    auto operator<=>(const HotKeyCombination&) const = default;
};

// The Carbon masks of the modifier keys held in `flags`; other flags are left out.
std::uint32_t carbonModifiers(EventFlags flags);

// Runs in the registrant's process when the person presses or releases its combination.
using HotKeyHandler = std::function<void(HotKeyEvent::Kind, EventHotKeyID)>;

// The hot keys processes hold: one registration per combination, whoever holds it first.
class HotKeyTable {
public:
    struct Registration {
        Pid owner = 0;
        HotKeyCombination combination;
        EventHotKeyID id;
        HotKeyHandler handler;
    };

    // The new registration's reference; none when another registration holds the combination.
    std::optional<EventHotKeyRef> add(Pid owner, HotKeyCombination combination, EventHotKeyID id, HotKeyHandler handler);
    // False when the owner holds no registration under the reference.
    bool remove(Pid owner, EventHotKeyRef reference);
    void removeAll(Pid owner);
    const Registration* find(HotKeyCombination combination) const;

private:
    std::map<EventHotKeyRef, Registration> registrations_;
    EventHotKeyRef nextReference_ = 1;
};

}  // namespace vell::sim
