#include "Vell/Input/Hotkey.h"

#include "Vell/App/AppState.h"

namespace vell {

std::unique_ptr<Hotkey::Listener> Hotkey::Listener::make(Hotkey& hotkey, HotkeyRegistry::EventKind kind) {
    const std::shared_ptr<HotkeyRegistry> registry = hotkey.registry_.lock();
    if (hotkey.appState_.expired() || !registry || !hotkey.keyCombination()) return nullptr;
    const auto id = registry->registerHotkey(hotkey.keyCombination(), kind,
                                             [weakHotkey = hotkey.weak_from_this()] {
                                                 if (const auto hotkey = weakHotkey.lock()) hotkey->performAction();
                                             });
    if (!id) return nullptr;
    return std::unique_ptr<Listener>(new Listener(*id, registry));
}

void Hotkey::Listener::invalidate() {
    if (!isValid_) return;
    isValid_ = false;
    const std::shared_ptr<HotkeyRegistry> registry = registry_.lock();
    if (!registry) {
        diagLog_.error("Error invalidating hotkey: missing HotkeyRegistry");
        return;
    }
    registry->unregister(id_);
}

std::shared_ptr<Hotkey> Hotkey::make(std::optional<KeyCombination> keyCombination, HotkeyAction action) {
    std::shared_ptr<Hotkey> hotkey(new Hotkey(action));
    hotkey->setKeyCombination(std::move(keyCombination));
    return hotkey;
}

void Hotkey::setKeyCombination(std::optional<KeyCombination> keyCombination) {
    keyCombination_.set(std::move(keyCombination));
    enable();
    if (keyCombinationDidChange) keyCombinationDidChange();
}

void Hotkey::enable() {
    if (listener_) listener_->invalidate();
    listener_ = Listener::make(*this, HotkeyRegistry::EventKind::keyDown);
}

void Hotkey::setAppState(std::weak_ptr<AppState> appState, std::weak_ptr<HotkeyRegistry> registry) {
    appState_ = std::move(appState);
    registry_ = std::move(registry);
}

void Hotkey::performAction() const {
    if (const auto appState = appState_.lock()) appState->performHotkeyAction(action_);
}

}  // namespace vell
