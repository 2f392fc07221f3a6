#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Input/HotkeyAction.h"
#include "Vell/Input/HotkeyRegistry.h"
#include "Vell/Input/KeyCombination.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vell {

class AppState;

// One global hotkey: an optional key combination bound to an action. While it has a combination and an
// application state, a listener keeps the combination registered, and pressing it runs the action on the
// application state. Main thread only; held by shared pointer, so that registrations can refer to it weakly.
class Hotkey : public std::enable_shared_from_this<Hotkey> {
public:
    // Keeps one registration of the hotkey's combination; unregisters it when invalidated or destroyed.
    class Listener {
    public:
        // None when the hotkey has no application state, registry or combination, or the registry refuses it.
        static std::unique_ptr<Listener> make(Hotkey& hotkey, HotkeyRegistry::EventKind kind);
        ~Listener() { invalidate(); }
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

        void invalidate();
        bool isValid() const { return isValid_; }

    private:
        Listener(std::uint32_t id, std::weak_ptr<HotkeyRegistry> registry) : id_(id), registry_(std::move(registry)) {}

        std::uint32_t id_;
        std::weak_ptr<HotkeyRegistry> registry_;
        bool isValid_ = true;
        DiagLog diagLog_{"Hotkey"};
    };

    // Assigning the combination at creation runs the steps of every later assignment; with no application
    // state yet, nothing registers.
    static std::shared_ptr<Hotkey> make(std::optional<KeyCombination> keyCombination, HotkeyAction action);
    Hotkey(const Hotkey&) = delete;
    Hotkey& operator=(const Hotkey&) = delete;

    HotkeyAction action() const { return action_; }

    std::optional<KeyCombination> keyCombination() const { return keyCombination_.get(); }
    const Observable<std::optional<KeyCombination>>& observableKeyCombination() const { return keyCombination_; }
    // Every assignment, of the current value too: stores it, invalidates and clears the listener, gives the
    // hotkey a new key-down listener, then runs keyCombinationDidChange.
    void setKeyCombination(std::optional<KeyCombination> keyCombination);
    std::function<void()> keyCombinationDidChange;

    // The application state the action runs on, and the registry of its hotkeys settings, which listeners
    // register with; both held weakly.
    void setAppState(std::weak_ptr<AppState> appState, std::weak_ptr<HotkeyRegistry> registry);

    // Registers the combination afresh: a new listener in place of the current one.
    void enable();
    Listener* listener() const { return listener_.get(); }
    void setListener(std::unique_ptr<Listener> listener) { listener_ = std::move(listener); }

private:
    explicit Hotkey(HotkeyAction action) : action_(action) {}
    void performAction() const;

    const HotkeyAction action_;
    Observable<std::optional<KeyCombination>> keyCombination_{std::nullopt, Notify::always};
    std::weak_ptr<AppState> appState_;
    std::weak_ptr<HotkeyRegistry> registry_;
    std::unique_ptr<Listener> listener_;
};

}  // namespace vell
