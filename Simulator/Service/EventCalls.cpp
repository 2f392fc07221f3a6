#include "Platform/Coding/ExactInteger.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

namespace vell::sim {

namespace {

using nlohmann::json;

TapID ownTap(const CallContext& call) {
    const auto tap = requireExactInteger<TapID>(call.args.at("tap"));
    if (!call.session.taps.contains(tap)) throw std::invalid_argument("no such event tap of this connection");
    return tap;
}

// A copy of the event as it might come back late from another window: the same event, fields 91 and 92 naming
// `window`.
Event echoOnWindow(Event event, std::int64_t window) {
    event.setIntegerField(EventField::windowUnderMousePointer, window);
    event.setIntegerField(EventField::windowUnderMousePointerThatCanHandleThisEvent, window);
    return event;
}

// The event-source state a call names: -1 (private), 0 (combined session) or 1 (HID system).
void requireSourceState(const json& args) {
    const auto state = requireExactInteger<std::int32_t>(args.at("state"));
    if (state < -1 || state > 1) throw std::invalid_argument("no such event source state");
}

// Hands each tapped event to the connection; an active filter's verdict comes back with events.tapVerdict.
// The connection's taps end with it, so the handler may refer to the session.
TapHandler forwardToSession(Session& session, std::shared_ptr<const TapID> tapId, bool listenOnly) {
    return [&session, tapId, listenOnly](const Event& event, TapVerdict verdict) {
        std::uint64_t sequence = 0;
        if (!listenOnly) {
            sequence = session.nextVerdict++;
            session.pendingVerdicts.emplace(sequence, std::move(verdict));
        }
        session.push({{"push", "tap"}, {"tap", *tapId}, {"sequence", sequence}, {"event", codec::encode(event)}});
    };
}

// Hands the hot key's events to the registrant's connection, which ends with the process and its hot keys.
HotKeyHandler forwardHotKeyToSession(Session& session) {
    return [&session](HotKeyEvent::Kind kind, EventHotKeyID id) {
        session.push({{"push", "hotKey"},
                      {"kind", kind == HotKeyEvent::Kind::pressed ? "pressed" : "released"},
                      {"signature", id.signature},
                      {"id", id.id}});
    };
}

}  // namespace

void addEventCalls(CallTable& calls) {
    calls[callNames::hotKeys::registerHotKey] = [](CallContext& call) {
        const HotKeyCombination combination{requireExactInteger<std::uint32_t>(call.args.at("keyCode")),
                                            requireExactInteger<std::uint32_t>(call.args.at("modifiers"))};
        const EventHotKeyID id{requireExactInteger<std::uint32_t>(call.args.at("signature")),
                               requireExactInteger<std::uint32_t>(call.args.at("id"))};
        const HotKeyRegistration registration =
            call.world.registerHotKey(call.process(), combination, id, forwardHotKeyToSession(call.session));
        json result = {{"status", registration.status}};
        if (registration.reference) result["reference"] = *registration.reference;
        return Reply::success(result);
    };
    calls[callNames::hotKeys::unregisterHotKey] = [](CallContext& call) {
        const auto reference = requireExactInteger<EventHotKeyRef>(call.args.at("reference"));
        return Reply::success({{"status", call.world.unregisterHotKey(call.process(), reference)}});
    };
    calls[callNames::keyboard::layoutCharacter] = [](CallContext& call) {
        const auto character =
            layoutCharacter(call.world.keyboardLayout(), requireExactInteger<std::uint16_t>(call.args.at("keyCode")));
        return Reply::success(character ? json(*character) : json());
    };
    // In the form of the system's list: every shortcut switched on.
    calls[callNames::keyboard::symbolicHotKeys] = [](CallContext& call) {
        json hotKeys = json::array();
        for (const HotKeyCombination& combination : call.world.symbolicHotKeys()) {
            hotKeys.push_back({{"kHISymbolicHotKeyEnabled", true},
                               {"kHISymbolicHotKeyCode", combination.keyCode},
                               {"kHISymbolicHotKeyModifiers", combination.modifiers}});
        }
        return Reply::success(hotKeys);
    };
    calls[callNames::events::post] = [](CallContext& call) {
        Event event = codec::decodeEvent(call.args.at("event"));
        const TapLocation location = codec::decodeTapLocation(call.args.at("location"));
        if (call.fault && call.fault->kind == FaultKind::echoEvent) {
            call.world.postAfter(call.fault->delay, echoOnWindow(event, call.fault->target), TapLocation::session());
        }
        if (call.fault && call.fault->kind == FaultKind::delayEvent) {
            call.world.postAfter(call.fault->delay, std::move(event), location);
        } else {
            call.world.post(std::move(event), location);
        }
        return Reply::success();
    };
    calls[callNames::events::createTap] = [](CallContext& call) {
        const TapRequest request = codec::decodeTapRequest(call.args);
        // The handler needs the tap's identifier, which only exists once the tap does.
        auto tapId = std::make_shared<TapID>(0);
        const TapID id =
            call.world.addTap(request, forwardToSession(call.session, tapId, request.options == TapOptions::listenOnly),
                              call.session.process);
        *tapId = id;
        call.session.taps.insert(id);
        if (!call.args.value("enabled", true)) call.world.setTapEnabled(id, false);
        return Reply::success(id);
    };
    // An event monitor is a tap on the events handed to this process (local: it may change or drop them) or on
    // copies of those handed to the others (global: it only watches); removed as a tap is.
    calls[callNames::events::addMonitor] = [](CallContext& call) {
        const bool local = call.args.at("scope").get<std::string>() == "local";
        const Pid pid = call.process();
        const TapRequest request{.location = local ? TapLocation::localMonitor(pid) : TapLocation::globalMonitor(pid),
                                 .placement = TapPlacement::tailAppend,
                                 .options = local ? TapOptions::defaultFilter : TapOptions::listenOnly,
                                 .mask = static_cast<EventMask>(requireExactInteger<std::uint64_t>(call.args.at("mask")))};
        auto tapId = std::make_shared<TapID>(0);
        const TapID id = call.world.addTap(request, forwardToSession(call.session, tapId, !local), pid);
        *tapId = id;
        call.session.taps.insert(id);
        return Reply::success(id);
    };
    calls[callNames::events::setTapEnabled] = [](CallContext& call) {
        call.world.setTapEnabled(ownTap(call), call.args.at("enabled").get<bool>());
        return Reply::success();
    };
    calls[callNames::events::isTapEnabled] = [](CallContext& call) {
        const auto enabled = call.world.isTapEnabled(ownTap(call));
        return Reply::success(enabled ? json(*enabled) : json());
    };
    calls[callNames::events::removeTap] = [](CallContext& call) {
        const TapID tap = ownTap(call);
        call.world.removeTap(tap);
        call.session.taps.erase(tap);
        return Reply::success();
    };
    calls[callNames::events::tapVerdict] = [](CallContext& call) {
        const auto found = call.session.pendingVerdicts.find(requireExactInteger<std::uint64_t>(call.args.at("sequence")));
        if (found == call.session.pendingVerdicts.end()) return Reply::success();
        const TapVerdict verdict = std::move(found->second);
        call.session.pendingVerdicts.erase(found);
        const json& event = call.args.at("event");
        verdict(event.is_null() ? std::nullopt : std::optional(codec::decodeEvent(event)));
        return Reply::success();
    };
    // One type, the least over the types of a mask, or any type.
    calls[callNames::events::secondsSinceLastEventType] = [](CallContext& call) {
        requireSourceState(call.args);
        const json& type = call.args.value("type", json());
        const json& mask = call.args.value("mask", json());
        std::optional<EventMask> types;
        if (!mask.is_null()) types = static_cast<EventMask>(requireExactInteger<std::uint64_t>(mask));
        if (!type.is_null()) types = eventMaskBit(static_cast<EventType>(requireExactInteger<std::uint32_t>(type)));
        return Reply::success(toSeconds(call.world.timeSinceUserInput(types)));
    };
    calls[callNames::events::doubleClickInterval] = [](CallContext& call) {
        return Reply::success(toSeconds(call.world.doubleClickInterval()));
    };
    // Sources hold no state in the world; the call exists so that making one can fail.
    calls[callNames::events::createSource] = [](CallContext& call) {
        requireSourceState(call.args);
        return Reply::success();
    };
    // Events hold nothing in the world until they are posted; the call exists so that making one can fail.
    calls[callNames::events::createEvent] = [](CallContext& call) {
        if (call.args.contains("state")) requireSourceState(call.args);
        requireExactInteger<std::uint32_t>(call.args.at("type"));
        return Reply::success();
    };
    // Every source state reads the person's hands.
    calls[callNames::events::flagsState] = [](CallContext& call) {
        requireSourceState(call.args);
        return Reply::success(static_cast<std::uint64_t>(call.world.heldModifiers()));
    };
    calls[callNames::events::buttonState] = [](CallContext& call) {
        requireSourceState(call.args);
        return Reply::success(call.world.isButtonHeld(requireExactInteger<std::uint32_t>(call.args.at("button"))));
    };
    calls[callNames::cursor::location] = [](CallContext& call) {
        return Reply::success(codec::encode(call.world.pointer()));
    };
    calls[callNames::cursor::warp] = [](CallContext& call) {
        call.world.warpPointer(codec::decodePoint(call.args.at("location")));
        return Reply::success();
    };
    calls[callNames::cursor::hide] = [](CallContext& call) {
        call.world.hideCursor();
        return Reply::success();
    };
    calls[callNames::cursor::show] = [](CallContext& call) {
        call.world.showCursor();
        return Reply::success();
    };
    calls[callNames::cursor::isVisible] = [](CallContext& call) {
        return Reply::success(call.world.isCursorVisible());
    };
}

}  // namespace vell::sim
