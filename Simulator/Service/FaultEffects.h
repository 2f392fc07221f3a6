#pragma once

#include "Simulator/Model/World.h"
#include "Simulator/Protocol/Fault.h"
#include "Simulator/Protocol/Reply.h"

#include <optional>

namespace vell::sim {

// The answer a fault gives in place of running the call (an error code, a missing value, a lost event), if
// it is one of those.
std::optional<Reply> answerInsteadOfCall(const Fault& fault);

// What a fault does once the call has run: the answer comes back wrongly typed, or the world changes under
// the caller (a window vanishes, a process stops answering, a display is unplugged), or the call, having acted,
// fails.
void applyAfterCall(const Fault& fault, Reply& reply, World& world);

// The value as a caller expecting its shape would find it mistyped: lists of text, text for the rest.
nlohmann::json mistyped(const nlohmann::json& value);

}  // namespace vell::sim
