#include "Vell/Input/HotkeyRegistry.h"

#include <limits>
#include <utility>

namespace vell {

HotkeyRegistry::HotkeyRegistry(HotKeys& hotKeys, DiagLog log) : hotKeys_(hotKeys), diagLog_(std::move(log)) {}

std::optional<std::uint32_t> HotkeyRegistry::registerHotkey(const std::optional<KeyCombination>& combination,
                                                            EventKind kind, std::function<void()> handler) {
    const std::uint32_t id = nextID_++;
    // A stored key code the system cannot take (it holds 32 bits, unsigned) is no valid combination either.
    if (!combination || !std::in_range<std::uint32_t>(combination->key.rawValue)) {
        diagLog_.error("Hotkey does not have a valid key combination");
        return std::nullopt;
    }
    installEventHandler();
    if (registrations_.contains(id)) {
        diagLog_.error("Hotkey already registered for id " + std::to_string(id));
        return std::nullopt;
    }
    const HotKeyRegistration registered = hotKeys_.registerHotKey(
        static_cast<std::uint32_t>(combination->key.rawValue), combination->carbonFlags(), {kSignature, id});
    if (registered.status != hotKeyStatus::noErr) {
        diagLog_.error("Hotkey registration failed with status " + std::to_string(registered.status));
        return std::nullopt;
    }
    if (!registered.reference) {
        diagLog_.error("Hotkey registration failed due to invalid EventHotKeyRef");
        return std::nullopt;
    }
    registrations_.emplace(id, Registration{kind, *registered.reference, std::move(handler)});
    return id;
}

void HotkeyRegistry::unregister(std::uint32_t id) {
    const auto found = registrations_.find(id);
    if (found == registrations_.end()) {
        diagLog_.error("No registered key combination for id " + std::to_string(id));
        return;
    }
    const OSStatus status = hotKeys_.unregisterHotKey(found->second.reference);
    if (status != hotKeyStatus::noErr) {
        diagLog_.error("Hotkey unregistration failed with status " + std::to_string(status));
    }
    registrations_.erase(found);
}

void HotkeyRegistry::installEventHandler() {
    if (eventHandler_) return;
    eventHandler_ = hotKeys_.events().sink([this](const HotKeyEvent& event) { handleEvent(event); });
}

void HotkeyRegistry::handleEvent(const HotKeyEvent& event) const {
    if (event.hotKeyID.signature != kSignature) return;
    const auto found = registrations_.find(event.hotKeyID.id);
    if (found == registrations_.end()) return;
    const EventKind wanted = event.kind == HotKeyEvent::Kind::pressed ? EventKind::keyDown : EventKind::keyUp;
    if (found->second.kind != wanted) return;
    // The handler may end its own registration.
    const std::function<void()> handler = found->second.handler;
    handler();
}

}  // namespace vell
