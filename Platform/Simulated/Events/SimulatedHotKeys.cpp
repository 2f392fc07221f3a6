/*
 * Passes hot key registration on to the simulated Mac as link calls and turns its "hotKey" pushes
 * into events. Each push is decoded on arrival and sent through events_, which feeds the handlers
 * installed here. Registering a key does not by itself deliver anything to a caller: it also has
 * to install a handler, and it needs the reference from the registration to unregister the key.
 */
#include "Platform/Simulated/Events/SimulatedHotKeys.h"

#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"

namespace vell {

namespace hotKeyCalls = sim::callNames::hotKeys;

namespace {

using nlohmann::json;

// A push the simulator sends only to the registrant.
std::optional<HotKeyEvent> decodeHotKeyPush(const json& push) {
    // A missing or mistyped field throws here, as an unknown kind does below, so a misshapen push
    // never becomes an event.
    const auto kind = push.at("kind").get<std::string>();
    if (kind != "pressed" && kind != "released") throw std::invalid_argument("a hot key that is neither pressed nor released");
    return HotKeyEvent{kind == "pressed" ? HotKeyEvent::Kind::pressed : HotKeyEvent::Kind::released,
                       {requireExactInteger<std::uint32_t>(push.at("signature")),
                        requireExactInteger<std::uint32_t>(push.at("id"))}};
}

// A failed call answers with the system's status, so a fault armed on the call reads as the system's refusal.
OSStatus statusOf(const sim::Reply& reply) {
    if (!reply.ok()) return reply.error;
    // An answer that is no object, or an object without a status, counts as eventNotHandledErr and
    // so is not mistaken for success.
    if (!reply.result.is_object()) return hotKeyStatus::eventNotHandledErr;
    return reply.result.value("status", hotKeyStatus::eventNotHandledErr);
}

}  // namespace

// events_ is declared before pushHandler_, so the subject already exists when the reader that
// sends to it is added.
SimulatedHotKeys::SimulatedHotKeys(sim::Link& link)
    : link_(link),
      pushHandler_(link.addPushReader("hotKey", decodeHotKeyPush, [this](const HotKeyEvent& event) { events_.send(event); })) {}

SimulatedHotKeys::~SimulatedHotKeys() { link_.removePushHandler(pushHandler_); }

HotKeyRegistration SimulatedHotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                                                    EventHotKeyID id) {
    const sim::Reply reply = link_.call(
        hotKeyCalls::registerHotKey,
        {{"keyCode", keyCode}, {"modifiers", carbonModifiers}, {"signature", id.signature}, {"id", id.id}});
    const OSStatus status = statusOf(reply);
    if (status != hotKeyStatus::noErr) return {status, std::nullopt};
    const json& reference = reply.result.value("reference", json());
    // A noErr status can come back without a reference, so a caller has to check both.
    if (!reference.is_number_unsigned()) return {status, std::nullopt};
    return {status, reference.get<EventHotKeyRef>()};
}

OSStatus SimulatedHotKeys::unregisterHotKey(EventHotKeyRef reference) {
    return statusOf(link_.call(hotKeyCalls::unregisterHotKey, {{"reference", reference}}));
}

HotKeyHandlerInstallation SimulatedHotKeys::installEventHandler(HotKeyEventHandler handler) {
    return {hotKeyStatus::noErr,
            events_.publisher().sink([handler = std::move(handler)](const HotKeyEvent& event) { handler(event); })};
}

}  // namespace vell
