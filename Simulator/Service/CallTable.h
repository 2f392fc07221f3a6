#pragma once

#include "Simulator/Model/World.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Fault.h"
#include "Simulator/Protocol/Reply.h"
#include "Simulator/Service/Session.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vell::sim {

struct CallContext {
    World& world;
    Session& session;
    const nlohmann::json& args;
    // The fault armed for this call; calls that carry a fault out themselves (a delayed event) read it.
    const std::optional<Fault>& fault;

    // The session's own process; throws when the connection did not introduce itself as one.
    Pid process() const;
};

using CallHandler = std::function<Reply(CallContext&)>;
using CallTable = std::map<std::string, CallHandler, std::less<>>;

// The calls of each facility, by the name the protocol gives them (callNames::windowServer::windowLevel, ...).
void addSessionCalls(CallTable& calls);
void addWindowServerCalls(CallTable& calls);
void addScreenCalls(CallTable& calls);
void addWorkspaceCalls(CallTable& calls);
void addStatusBarCalls(CallTable& calls);
void addEventCalls(CallTable& calls);
void addControlCalls(CallTable& calls);
void addAccessibilityCalls(CallTable& calls);
void addCaptureCalls(CallTable& calls);
void addPermissionCalls(CallTable& calls);
void addWindowImageCalls(CallTable& calls);
// The host facts, revealing files and user notifications.
void addHostCalls(CallTable& calls);

}  // namespace vell::sim
