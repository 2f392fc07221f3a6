#include "Platform/Simulated/Events/SimulatedKeyboard.h"

#include "Simulator/Model/DefaultsValueJson.h"
#include "Simulator/Protocol/CallNames.h"

#include <stdexcept>

namespace vell {

namespace keyboardCalls = sim::callNames::keyboard;

std::optional<std::string> SimulatedKeyboard::asciiCapableLayoutCharacter(std::uint16_t keyCode) {
    const sim::Reply reply = link_.call(keyboardCalls::layoutCharacter, {{"keyCode", keyCode}});
    if (!reply.ok() || !reply.result.is_string()) return std::nullopt;
    return reply.result.get<std::string>();
}

// A failed call is the system's status; whatever answered is handed on as it came, for the caller to check.
SymbolicHotKeys SimulatedKeyboard::copySymbolicHotKeys() {
    const sim::Reply reply = link_.call(keyboardCalls::symbolicHotKeys, nlohmann::json::object());
    if (!reply.ok()) return {reply.error, PlistArray{}};
    try {
        return {hotKeyStatus::noErr, sim::plistOf(reply.result)};
    } catch (const std::invalid_argument&) {
        return {hotKeyStatus::noErr, PlistValue(false)};  // a null answer: no list at all
    }
}

}  // namespace vell
