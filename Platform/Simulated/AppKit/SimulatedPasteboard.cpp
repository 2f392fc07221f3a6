/*
 * Forwards each pasteboard operation to the simulator as a call and keeps no text here. Reading
 * gives none both when the call fails and when the result is null.
 */
#include "Platform/Simulated/AppKit/SimulatedPasteboard.h"

#include "Simulator/Protocol/CallNames.h"

namespace vell {

void SimulatedPasteboard::clearContents() { link_.call(sim::callNames::pasteboard::clear); }

void SimulatedPasteboard::setString(const std::string& text) {
    link_.call(sim::callNames::pasteboard::setString, {{"text", text}});
}

std::optional<std::string> SimulatedPasteboard::string() {
    const sim::Reply reply = link_.call(sim::callNames::pasteboard::string);
    if (!reply.ok() || reply.result.is_null()) return std::nullopt;
    return reply.result.get<std::string>();
}

}  // namespace vell
