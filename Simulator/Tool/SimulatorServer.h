#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Simulator/Link/Framing.h"
#include "Simulator/Service/WorldService.h"

#include <filesystem>
#include <map>

namespace vell::sim {

// Serves one world on a Unix-domain socket: every connection is a session of the service. Runs on the loop it
// is given; the socket file goes away with the server.
class SimulatorServer {
public:
    // Throws std::system_error when the socket cannot be made, std::runtime_error when another vell-sim
    // already answers there.
    SimulatorServer(RunLoop& loop, WorldService& service, std::filesystem::path socketPath);
    ~SimulatorServer();
    SimulatorServer(const SimulatorServer&) = delete;
    SimulatorServer& operator=(const SimulatorServer&) = delete;

private:
    using ConnectionId = std::uint64_t;
    struct Connection {
        int fd = -1;
        WatchId watch = 0;
        SessionId session = 0;
        FrameDecoder decoder;
    };

    void listen();
    void acceptConnection();
    void readFrom(ConnectionId id);
    void answer(ConnectionId id, const nlohmann::json& request);
    void send(ConnectionId id, const nlohmann::json& message);
    void disconnect(ConnectionId id);

    RunLoop& loop_;
    WorldService& service_;
    std::filesystem::path socketPath_;
    int listener_ = -1;
    WatchId listenerWatch_ = 0;
    std::map<ConnectionId, Connection> connections_;
    ConnectionId nextConnection_ = 1;
};

}  // namespace vell::sim
