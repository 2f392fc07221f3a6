#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Model/EventTapTypes.h"
#include "Simulator/Model/World.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace vell::sim {

class AccessibilityObservers;

using SessionId = std::uint64_t;
// Sends a message to the session's peer without waiting; must not call back into the service.
using PushSink = std::function<void(nlohmann::json)>;

// One connection to the world. A connection that introduces itself as a process is that process: it
// launches with the connection and quits when the connection ends, taking its status items and taps along.
struct Session {
    SessionId id = 0;
    PushSink push;
    std::optional<Pid> process;
    // The process the operating system names as the connection's peer; none for a connection in the same
    // process. Only a process introduced under this identifier may be ended by force.
    std::optional<Pid> peerPid;
    std::set<TapID> taps;
    std::optional<World::ObserverId> observer;
    std::map<std::uint64_t, TapVerdict> pendingVerdicts;
    std::uint64_t nextVerdict = 1;
    std::map<std::string, nlohmann::json, std::less<>> connectionProperties;
    // Made on the session's first observer call.
    std::shared_ptr<AccessibilityObservers> accessibilityObservers;
};

}  // namespace vell::sim
