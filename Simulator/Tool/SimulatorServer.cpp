#include "Simulator/Tool/SimulatorServer.h"

#include "Platform/Files/LastError.h"
#include "Simulator/Link/SocketPath.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace vell::sim {

namespace {

// A peer that stops reading for this long is cut off rather than allowed to stall the world.
constexpr timeval kSendTimeout{2, 0};

sockaddr_un addressOf(const std::filesystem::path& path) {
    const auto address = socketAddress(path);
    if (!address) throw std::runtime_error("socket path too long: " + path.string());
    return *address;
}

bool someoneAnswersAt(const std::filesystem::path& path) {
    const sockaddr_un address = addressOf(path);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answered = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return answered;
}

void check(int result, const std::string& what) {
    if (result < 0) throwLastError(what);
}

}  // namespace

SimulatorServer::SimulatorServer(RunLoop& loop, WorldService& service, std::filesystem::path socketPath)
    : loop_(loop), service_(service), socketPath_(std::move(socketPath)) {
    prepareSocketDirectory(socketPath_);
    if (std::filesystem::exists(std::filesystem::symlink_status(socketPath_))) {
        if (someoneAnswersAt(socketPath_)) throw std::runtime_error("vell-sim is already running at " + socketPath_.string());
        std::filesystem::remove(socketPath_);
    }
    listen();
}

SimulatorServer::~SimulatorServer() {
    while (!connections_.empty()) disconnect(connections_.begin()->first);
    loop_.unwatch(listenerWatch_);
    close(listener_);
    std::error_code ignored;
    std::filesystem::remove(socketPath_, ignored);
}

void SimulatorServer::listen() {
    const sockaddr_un address = addressOf(socketPath_);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    check(listener_, "socket");
    check(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), "bind " + socketPath_.string());
    check(chmod(socketPath_.c_str(), 0600), "chmod " + socketPath_.string());
    check(::listen(listener_, 16), "listen");
    listenerWatch_ = loop_.watch(listener_, FdEvents::readable, [this](FdEvents) { acceptConnection(); });
}

void SimulatorServer::acceptConnection() {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
    const ConnectionId id = nextConnection_++;
    Connection& connection = connections_[id];
    connection.fd = fd;
    connection.session = service_.openSession([this, id](nlohmann::json push) { send(id, push); });
    connection.watch = loop_.watch(fd, FdEvents::readable, [this, id](FdEvents) { readFrom(id); });
}

void SimulatorServer::readFrom(ConnectionId id) {
    std::vector<nlohmann::json> requests;
    {
        const auto found = connections_.find(id);
        if (found == connections_.end()) return;
        std::uint8_t buffer[16384];
        const ssize_t count = recv(found->second.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (count <= 0) return disconnect(id);
        found->second.decoder.append(buffer, static_cast<std::size_t>(count));
        try {
            while (auto request = found->second.decoder.next()) requests.push_back(std::move(*request));
        } catch (const FramingError&) {
            return disconnect(id);
        }
    }
    for (const auto& request : requests) answer(id, request);
}

void SimulatorServer::answer(ConnectionId id, const nlohmann::json& request) {
    const auto found = connections_.find(id);
    if (found == connections_.end() || !request.is_object()) return;
    const auto method = request.value("call", std::string());
    const Reply reply = service_.handle(found->second.session, method, request.value("args", nlohmann::json::object()));
    const auto requestId = request.value("id", std::uint64_t{0});
    if (requestId == 0) return;
    send(id, {{"id", requestId}, {"error", reply.error}, {"message", reply.message}, {"result", reply.result}});
}

void SimulatorServer::send(ConnectionId id, const nlohmann::json& message) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    // Never close a session from inside a call or a push: the service may be in the middle of it.
    if (!writeAll(found->second.fd, encodeFrame(message))) loop_.post([this, id] { disconnect(id); });
}

void SimulatorServer::disconnect(ConnectionId id) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    loop_.unwatch(found->second.watch);
    const SessionId session = found->second.session;
    close(found->second.fd);
    connections_.erase(found);
    service_.closeSession(session);
}

}  // namespace vell::sim
