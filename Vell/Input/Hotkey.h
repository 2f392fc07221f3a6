#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Input/HotkeyAction.h"
#include "Vell/Input/HotkeyRegistry.h"
#include "Vell/Input/HotkeyResponder.h"
#include "Vell/Input/KeyCombination.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vell {

// One global hotkey: an optional key combination bound to an action. While it has a combination and a
// responder, a listener keeps the combination registered for key-down, and pressing it hands the hotkey to the
// responder, which carries out its action. A hotkey may exist without a combination, so that the settings can
// offer a recorder for it. Main thread only; held by shared pointer, so that its registration's handler can hold
// it weakly.
//
// Typical use:
//     auto hotkey = Hotkey::make(std::nullopt, HotkeyAction::openMenuBarItem);
//     hotkey->connect(responder, registry);
//     hotkey->keyCombinationDidChange = [] { /* store the combination */ };
//     hotkey->setKeyCombination(KeyCombination{{49}, Modifiers::command});  // registers, then stores
class Hotkey : public std::enable_shared_from_this<Hotkey> {
public:
    // Keeps one registration of the hotkey's combination; unregisters it when invalidated or destroyed.
    class Listener {
    public:
        // None, without a message, when the hotkey has no responder, registry or combination; none when
        // the registry refuses it (the registry logs why).
        static std::unique_ptr<Listener> make(Hotkey& hotkey, HotkeyRegistry::EventKind kind);
        ~Listener() { invalidate(); }
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

        // Ends the registration and forgets its identifier. With the registry gone it logs "Error invalidating
        // hotkey: missing HotkeyRegistry" and keeps the identifier.
        void invalidate();
        std::optional<std::uint32_t> id() const { return id_; }

    private:
        Listener(std::uint32_t id, std::weak_ptr<HotkeyRegistry> registry) : id_(id), registry_(std::move(registry)) {}

        std::optional<std::uint32_t> id_;
        std::weak_ptr<HotkeyRegistry> registry_;
        DiagLog diagLog_{"Hotkey"};
    };

    // Assigning the combination at creation runs the steps of every later assignment; with no responder yet,
    // nothing registers.
    static std::shared_ptr<Hotkey> make(std::optional<KeyCombination> keyCombination, HotkeyAction action);
    Hotkey(const Hotkey&) = delete;
    Hotkey& operator=(const Hotkey&) = delete;

    HotkeyAction action() const { return action_; }

    std::optional<KeyCombination> keyCombination() const { return keyCombination_.get(); }
    // Observers see only real changes.
    const Observable<std::optional<KeyCombination>>& observableKeyCombination() const { return keyCombination_; }
    // Every assignment, of the current value too: stores it, registers afresh (enable), then runs
    // keyCombinationDidChange.
    void setKeyCombination(std::optional<KeyCombination> keyCombination);
    std::function<void()> keyCombinationDidChange;

    // Who carries out the action when the hotkey is pressed, and the registry of its hotkeys settings, which
    // listeners register with; both held weakly.
    void connect(std::weak_ptr<HotkeyResponder> responder, std::weak_ptr<HotkeyRegistry> registry);

    // Drops the current registration, then registers the current combination for key-down under a new
    // identifier; a refused registration leaves no listener until the next enable.
    void enable();
    // Drops the current registration.
    void disable();
    Listener* listener() const { return listener_.get(); }

    // Equal combinations (or none) and equal actions.
    bool operator==(const Hotkey& other) const {
        return keyCombination() == other.keyCombination() && action_ == other.action_;
    }

private:
    explicit Hotkey(HotkeyAction action) : action_(action) {}

    const HotkeyAction action_;
    Observable<std::optional<KeyCombination>> keyCombination_{std::nullopt};
    std::weak_ptr<HotkeyResponder> responder_;
    std::weak_ptr<HotkeyRegistry> registry_;
    std::unique_ptr<Listener> listener_;
};

}  // namespace vell
