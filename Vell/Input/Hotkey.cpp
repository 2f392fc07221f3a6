/*
 * Turns a hotkey's stored combination into a registration and takes it back. Assigning a
 * combination or calling enable ends the old listener and tries to make a new one, whose
 * identifier is the handle for unregistering. The registry's handler leads a press back to the
 * responder through weak references.
 */
#include "Vell/Input/Hotkey.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

std::unique_ptr<Hotkey::Listener> Hotkey::Listener::make(Hotkey& hotkey, HotkeyRegistry::EventKind kind) {
    const std::shared_ptr<HotkeyRegistry> registry = hotkey.registry_.lock();
    if (hotkey.responder_.expired() || !registry || !hotkey.keyCombination()) return nullptr;
    // Holding the hotkey strongly here would let the registration keep alive the very object whose
    // destruction should end it.
    const auto id = registry->registerHotkey(
        hotkey.keyCombination(), kind, [weakHotkey = hotkey.weak_from_this(), weakResponder = hotkey.responder_] {
            const auto pressed = weakHotkey.lock();
            const auto responder = weakResponder.lock();
            if (pressed && responder) responder->hotkeyPressed(*pressed);
        });
    if (!id) return nullptr;
    return std::unique_ptr<Listener>(new Listener(*id, registry));
}

void Hotkey::Listener::invalidate() {
    if (!id_) return;
    const std::shared_ptr<HotkeyRegistry> registry = registry_.lock();
    if (!registry) {
        diagLog_.error("Error invalidating hotkey: missing HotkeyRegistry");
        return;
    }
    registry->withLockedState([&](HotkeyRegistry::MutableState& state) {
        registry->unregister(state, *id_);
        state.registrations.erase(*id_);
    });
    // Cleared only after unregistering, so the destructor's call following disable returns at
    // once.
    id_.reset();
}

std::shared_ptr<Hotkey> Hotkey::make(std::optional<KeyCombination> keyCombination, HotkeyAction action) {
    std::shared_ptr<Hotkey> hotkey(new Hotkey(action));
    hotkey->setKeyCombination(std::move(keyCombination));
    return hotkey;
}

void Hotkey::setKeyCombination(std::optional<KeyCombination> keyCombination) {
    requireMainActor();
    keyCombination_.set(std::move(keyCombination));
    enable();
    // Runs last, so the callback already sees the new combination and the listener's outcome.
    if (keyCombinationDidChange) keyCombinationDidChange();
}

void Hotkey::enable() {
    requireMainActor();
    // Without this, make would register the new combination while the old registration still
    // stood.
    disable();
    listener_ = Listener::make(*this, HotkeyRegistry::EventKind::keyDown);
}

void Hotkey::disable() {
    requireMainActor();
    if (listener_) listener_->invalidate();
    listener_.reset();
}

// Registers nothing itself: a combination assigned earlier stays inactive until enable or another
// assignment.
void Hotkey::connect(std::weak_ptr<HotkeyResponder> responder, std::weak_ptr<HotkeyRegistry> registry) {
    requireMainActor();
    responder_ = std::move(responder);
    registry_ = std::move(registry);
}

}  // namespace vell
