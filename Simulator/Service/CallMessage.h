#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Service/Session.h"
#include "Simulator/Service/WorldService.h"

#include <optional>

namespace vell::sim {

// One message a client sent over the socket, taken as a call: {"id": n, "call": "<name>", "args": {…}}, where a
// missing id is 0 and missing arguments are {}. Answers what goes back: the answer
// {"id", "error", "message", "result"}, nothing for a call with id 0, and for a message that is no call an error
// answer (1001) under its id, or under id 0 when the id itself is unreadable. Never throws for what a client sent.
std::optional<nlohmann::json> answerCallMessage(WorldService& service, SessionId session, const nlohmann::json& message);

}  // namespace vell::sim
