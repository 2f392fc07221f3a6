#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Simulator/Link/Framing.h"
#include "Simulator/Service/WorldService.h"

#include <filesystem>
#include <map>
#include <vector>

namespace vell::sim {

// How much one server takes on, so that no client can grow its memory without end or hold up the others.
struct ServerLimits {
    // Connections served at once; one more is closed as soon as it is accepted.
    std::size_t clients = 64;
    // The largest call a client may send; a larger frame ends that client's connection. A frame's worth, so that
    // a window's pixels covering a large display at scale 2 fit in one.
    std::size_t callBytes = kMaximumFrameSize;
    // Answers and pushes waiting for a client that does not read; past this the client is dropped.
    std::size_t pendingBytes = 2 * kMaximumFrameSize;
};

// Serves one world on a Unix-domain socket: every connection is a session of the service. Runs on the loop it
// is given; the socket file goes away with the server, and with it the user's runtime folder when that is the
// stand-in the server leaves empty. It never waits for a client: what a client does not
// read yet waits in that client's own buffer, and a malformed call gets an error answer (CallMessage.h).
class SimulatorServer {
public:
    // Throws std::system_error when the socket cannot be made, std::runtime_error when another vell-sim
    // already answers there.
    SimulatorServer(RunLoop& loop, WorldService& service, std::filesystem::path socketPath, ServerLimits limits = {});
    ~SimulatorServer();
    SimulatorServer(const SimulatorServer&) = delete;
    SimulatorServer& operator=(const SimulatorServer&) = delete;

private:
    using ConnectionId = std::uint64_t;
    struct Connection {
        int fd = -1;
        WatchId watch = 0;
        bool watchingWrites = false;
        SessionId session = 0;
        FrameDecoder decoder;
        std::vector<std::uint8_t> pending;  // bytes not yet taken by the socket
        std::size_t sent = 0;               // of `pending`
    };

    std::filesystem::path socketDirectory() const;
    // Binds and listens at the socket path, replacing a socket file nobody answers at.
    void listen();
    void acceptConnection();
    // Out of descriptors, the listener stays readable: it is left alone until a descriptor may have freed, so the
    // loop does not spin on it while it serves the clients it has.
    void backOffAccepting();
    void watchListener();
    void handleEvents(ConnectionId id, FdEvents events);
    void readFrom(ConnectionId id);
    void send(ConnectionId id, const nlohmann::json& message);
    // False when the socket failed and the connection must go.
    bool flush(Connection& connection);
    void watch(ConnectionId id, Connection& connection, bool writes);
    void disconnectLater(ConnectionId id);
    void disconnect(ConnectionId id);

    RunLoop& loop_;
    WorldService& service_;
    std::filesystem::path socketPath_;
    ServerLimits limits_;
    int listener_ = -1;
    WatchId listenerWatch_ = 0;
    TimerId acceptRetry_ = 0;
    Duration acceptBackOff_{};  // zero while accepting goes well
    std::map<ConnectionId, Connection> connections_;
    ConnectionId nextConnection_ = 1;
    // What one read takes from a client: a turn's calls are those of the read that reaches the turn's count.
    std::vector<std::uint8_t> readBuffer_ = std::vector<std::uint8_t>(64u << 10);
};

}  // namespace vell::sim
