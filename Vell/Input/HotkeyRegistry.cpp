/*
 * Keeps the table that links the system's hot keys to their handlers. registerHotkey draws an
 * identifier, makes sure the one event handler is installed, asks the system for the hot key and
 * only then stores the entry; handleEvent goes the other way, from the identifier in an event to
 * the entry and its handler. Menu tracking empties and refills the hotKeyRef of the entries, and
 * that field is what tells a live registration from a suspended one.
 */
#include "Vell/Input/HotkeyRegistry.h"

#include "Platform/AppKit/Menu.h"

#include <utility>

namespace vell {

namespace {

// Advances the shared sequence when the attempt ends, however it ends. Wrapping around after 2^32 attempts
// reuses an identifier only once the table no longer holds it; a taken one is refused.
struct IdentifierAttempt {
    std::uint32_t& next;
    // Copied before the destructor advances the sequence: with next at 5 the attempt works with 5
    // throughout and leaves 6, on early returns too. It must stay declared after next, which it
    // reads.
    const std::uint32_t id = next;
    ~IdentifierAttempt() { ++next; }
};

}  // namespace

HotkeyRegistry::HotkeyRegistry(HotKeys& hotKeys, DiagLog log) : hotKeys_(hotKeys), diagLog_(std::move(log)) {}

HotkeyRegistry::~HotkeyRegistry() {
    // Goes first, so that no event is dispatched while the table is being emptied.
    eventHandlerRef_.reset();
    state_.withLock([this](MutableState& state) {
        state.cancellables.clear();
        for (const auto& [id, registration] : state.registrations) {
            // A suspended registration has no reference and so nothing to give back.
            if (registration->hotKeyRef) hotKeys_.unregisterHotKey(*registration->hotKeyRef);
        }
        state.registrations.clear();
    });
}

std::optional<std::uint32_t> HotkeyRegistry::registerHotkey(const std::optional<KeyCombination>& combination,
                                                            EventKind kind, std::function<void()> handler) {
    const IdentifierAttempt attempt{nextID_};
    if (!combination) {
        diagLog_.error("Hotkey does not have a valid key combination");
        return std::nullopt;
    }
    if (const OSStatus status = installEventHandler(); status != hotKeyStatus::noErr) {
        diagLog_.error("Hotkey event handler installation failed with status " + std::to_string(status));
        return std::nullopt;
    }
    // Tested before the system is asked: emplace would leave the older entry in place, and the new
    // hot key would be registered with no entry holding its reference.
    const bool taken = state_.withLock([&](const MutableState& state) { return state.registrations.contains(attempt.id); });
    if (taken) {
        diagLog_.error("Hotkey already registered for id " + std::to_string(attempt.id));
        return std::nullopt;
    }
    const EventHotKeyID hotKeyID{kSignature, attempt.id};
    // Decoding keeps key codes within 16 bits, so the conversion is exact.
    const HotKeyRegistration registered = hotKeys_.registerHotKey(static_cast<std::uint32_t>(combination->key.rawValue),
                                                                  combination->modifiers.carbonFlags(), hotKeyID);
    if (registered.status != hotKeyStatus::noErr) {
        diagLog_.error("Hotkey registration failed with status " + std::to_string(registered.status));
        return std::nullopt;
    }
    if (!registered.reference) {
        diagLog_.error("Hotkey registration failed due to invalid EventHotKeyRef");
        return std::nullopt;
    }
    auto registration = std::make_shared<Registration>(
        Registration{kind, combination->key, combination->modifiers, hotKeyID, registered.reference, std::move(handler)});
    // Stored only once the system has accepted the hot key, so none of the failures above has
    // anything to undo.
    state_.withLock([&](MutableState& state) { state.registrations.emplace(attempt.id, std::move(registration)); });
    return attempt.id;
}

// The subscriptions hold the registry by its address: they live in its table and end with it.
OSStatus HotkeyRegistry::installEventHandler() {
    if (eventHandlerRef_) return hotKeyStatus::noErr;
    // Kept local until the handler is installed; on failure they end with this scope, and a retry
    // does not subscribe twice.
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(Menu::trackingNotifications().sink([this](MenuTracking tracking) {
        // The two branches differ in locking: suspendRegistrations takes the lock itself, while
        // resumeRegistrations expects it to be held. As the lock is not recursive, wrapping the
        // first as well would take it twice.
        if (tracking == MenuTracking::didBegin) {
            suspendRegistrations();
        } else {
            state_.withLock([this](MutableState& state) { resumeRegistrations(state); });
        }
    }));
    HotKeyHandlerInstallation installed =
        hotKeys_.installEventHandler([this](const HotKeyEvent& event) { return handleEvent(event); });
    if (installed.status != hotKeyStatus::noErr || !installed.installation) {
        // Success without an installation is turned into an error, because registerHotkey looks at
        // nothing but the status.
        return installed.status != hotKeyStatus::noErr ? installed.status : hotKeyStatus::eventNotHandledErr;
    }
    eventHandlerRef_ = std::move(installed.installation);
    state_.withLock([&](MutableState& state) {
        for (Subscription& subscription : subscriptions) state.cancellables.push_back(std::move(subscription));
    });
    return hotKeyStatus::noErr;
}

OSStatus HotkeyRegistry::handleEvent(const HotKeyEvent& event) {
    if (event.hotKeyID.signature != kSignature) return hotKeyStatus::eventNotHandledErr;
    // Copies the shared pointer out, so the registration outlives the lock even if its entry is
    // erased.
    const std::shared_ptr<Registration> registration = state_.withLock([&](const MutableState& state) {
        const auto found = state.registrations.find(event.hotKeyID.id);
        return found == state.registrations.end() ? nullptr : found->second;
    });
    if (!registration) return hotKeyStatus::eventNotHandledErr;
    const EventKind wanted = event.kind == HotKeyEvent::Kind::pressed ? EventKind::keyDown : EventKind::keyUp;
    // The system reports both press and release under one identifier; a keyDown registration lets
    // the release pass as not handled.
    if (registration->eventKind != wanted) return hotKeyStatus::eventNotHandledErr;
    // Outside the lock: the handler may end its own registration. The copy keeps it alive meanwhile.
    const std::function<void()> handler = registration->handler;
    handler();
    return hotKeyStatus::noErr;
}

void HotkeyRegistry::unregister(MutableState& state, std::uint32_t id) {
    const auto found = state.registrations.find(id);
    if (found == state.registrations.end()) {
        diagLog_.error("No registered key combination for id " + std::to_string(id));
        return;
    }
    Registration& registration = *found->second;
    // Already suspended, so a repeated call does nothing and logs nothing.
    if (!registration.hotKeyRef) return;
    const OSStatus status = hotKeys_.unregisterHotKey(*registration.hotKeyRef);
    if (status != hotKeyStatus::noErr) {
        diagLog_.error("Hotkey unregistration failed with status " + std::to_string(status));
        // The reference stays set, so a later call can try again and resumeRegistrations takes the
        // hot key as still registered.
        return;
    }
    registration.hotKeyRef.reset();
}

// Entries stay in the table with their reference cleared, which is how resumeRegistrations finds
// them.
void HotkeyRegistry::suspendRegistrations() {
    state_.withLock([this](MutableState& state) {
        std::vector<std::uint32_t> ids;
        for (const auto& [id, registration] : state.registrations) ids.push_back(id);
        for (const std::uint32_t id : ids) unregister(state, id);
    });
}

void HotkeyRegistry::resumeRegistrations(MutableState& state) {
    // Iterates over a copy because refused entries are erased from the table on the way. The copy
    // shares the Registration objects, so a reference set here shows in the table too.
    const auto snapshot = state.registrations;
    for (const auto& [id, registration] : snapshot) {
        if (registration->hotKeyRef) continue;
        // Uses the identifier from the first registration again, so the one that registerHotkey
        // returned remains valid across a suspension.
        const HotKeyRegistration registered = hotKeys_.registerHotKey(
            static_cast<std::uint32_t>(registration->key.rawValue), registration->modifiers.carbonFlags(),
            registration->hotKeyID);
        if (registered.status == hotKeyStatus::noErr && registered.reference) {
            registration->hotKeyRef = registered.reference;
            continue;
        }
        state.registrations.erase(id);
        diagLog_.error("Hotkey registration failed with status " + std::to_string(registered.status));
    }
}

}  // namespace vell
