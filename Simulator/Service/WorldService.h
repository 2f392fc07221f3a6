#pragma once

#include "Simulator/Model/World.h"
#include "Simulator/Protocol/Reply.h"
#include "Simulator/Service/CallTable.h"
#include "Simulator/Service/Session.h"

#include <map>
#include <memory>
#include <string_view>

namespace vell::sim {

// Answers the simulator's protocol for one world: every connection, in-process or over the socket, is a
// session that makes calls by name and gets pushes (tapped events, notifications). Armed faults are applied
// here, per call. Safe to call from any thread: every entry takes the world's lock.
class WorldService {
public:
    explicit WorldService(World& world);
    ~WorldService();
    WorldService(const WorldService&) = delete;
    WorldService& operator=(const WorldService&) = delete;

    // `peerPid` is the process the operating system names as the connection's peer, when there is one.
    SessionId openSession(PushSink push, std::optional<Pid> peerPid = std::nullopt);
    void closeSession(SessionId id);
    Reply handle(SessionId id, std::string_view method, const nlohmann::json& args);

    World& world() { return world_; }

private:
    Reply dispatch(const CallHandler& handler, CallContext& context);

    World& world_;
    CallTable calls_;
    std::map<SessionId, std::unique_ptr<Session>> sessions_;
    SessionId nextSession_ = 1;
};

}  // namespace vell::sim
