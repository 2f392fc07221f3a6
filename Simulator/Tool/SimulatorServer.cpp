#include "Simulator/Tool/SimulatorServer.h"

#include "Platform/Files/LastError.h"
#include "Platform/Files/RuntimeFolder.h"
#include "Simulator/Link/SocketPath.h"
#include "Simulator/Service/CallMessage.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vell::sim {

namespace {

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

// The process the kernel names as the connection's peer: unlike what a client says of itself, it cannot be made up.
std::optional<Pid> peerProcess(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.pid <= 0) {
        return std::nullopt;
    }
    return static_cast<Pid>(credentials.pid);
}

}  // namespace

SimulatorServer::SimulatorServer(RunLoop& loop, WorldService& service, std::filesystem::path socketPath,
                                 ServerLimits limits)
    : loop_(loop), service_(service), socketPath_(std::move(socketPath)), limits_(limits) {
    // The user's runtime folder, when it is the stand-in, goes as soon as the services there leave it empty: it is
    // made again when it went between making it and binding the socket.
    inSharedFolder(socketDirectory(), [this] { prepareSocketDirectory(socketPath_); }, [this] { listen(); });
    watchListener();
}

SimulatorServer::~SimulatorServer() {
    while (!connections_.empty()) disconnect(connections_.begin()->first);
    loop_.unwatch(listenerWatch_);
    loop_.cancel(acceptRetry_);
    close(listener_);
    std::error_code ignored;
    std::filesystem::remove(socketPath_, ignored);
    if (isStandInRuntimeDirectory(socketDirectory())) removeFolderIfEmpty(socketDirectory());
}

std::filesystem::path SimulatorServer::socketDirectory() const { return socketPath_.parent_path(); }

void SimulatorServer::listen() {
    if (std::filesystem::exists(std::filesystem::symlink_status(socketPath_))) {
        if (someoneAnswersAt(socketPath_)) throw std::runtime_error("vell-sim is already running at " + socketPath_.string());
        std::filesystem::remove(socketPath_);
    }
    const sockaddr_un address = addressOf(socketPath_);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    check(listener, "socket");
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(listener);
        errno = error;
        throwLastError("bind " + socketPath_.string());
    }
    listener_ = listener;
    check(chmod(socketPath_.c_str(), 0600), "chmod " + socketPath_.string());
    check(::listen(listener_, 16), "listen");
}

void SimulatorServer::watchListener() {
    listenerWatch_ = loop_.watch(listener_, FdEvents::readable, [this](FdEvents) { acceptConnection(); });
}

void SimulatorServer::acceptConnection() {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) backOffAccepting();
        return;
    }
    acceptBackOff_ = {};
    if (connections_.size() >= limits_.clients) {
        close(fd);
        return;
    }
    const ConnectionId id = nextConnection_++;
    Connection& connection = connections_.emplace(id, Connection{.fd = fd, .decoder = FrameDecoder(limits_.callBytes)})
                                 .first->second;
    connection.session = service_.openSession([this, id](nlohmann::json push) { send(id, push); }, peerProcess(fd));
    watch(id, connection, false);
}

void SimulatorServer::backOffAccepting() {
    constexpr Duration kFirstBackOff = std::chrono::milliseconds(10);
    constexpr Duration kLongestBackOff = std::chrono::seconds(1);
    acceptBackOff_ = acceptBackOff_ == Duration{} ? kFirstBackOff : std::min(acceptBackOff_ * 2, kLongestBackOff);
    loop_.unwatch(listenerWatch_);
    listenerWatch_ = 0;
    acceptRetry_ = loop_.postAfter(acceptBackOff_, [this] {
        acceptRetry_ = 0;
        watchListener();
    });
}

void SimulatorServer::handleEvents(ConnectionId id, FdEvents events) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    if (hasAny(events, FdEvents::writable)) {
        if (!flush(found->second)) return disconnect(id);
        watch(id, found->second, found->second.sent < found->second.pending.size());
    }
    if (hasAny(events, FdEvents::readable | FdEvents::hangup)) readFrom(id);
}

// Takes up to a turn's worth of what the client sent: a large call (a window's image) comes in a few turns, and a
// client that sends many small calls at once has them answered a read at a time, so that no client holds up the
// others for long. What it sent beyond stays in the socket, which keeps it readable for the next turn. The end of
// the connection after some bytes is seen on the next turn, once the calls those bytes made are answered.
void SimulatorServer::readFrom(ConnectionId id) {
    constexpr std::size_t kReadPerTurn = 4u << 20;
    constexpr std::size_t kCallsPerTurn = 1024;
    std::vector<nlohmann::json> calls;
    SessionId session = 0;
    {
        const auto found = connections_.find(id);
        if (found == connections_.end()) return;
        session = found->second.session;
        for (std::size_t taken = 0; taken < kReadPerTurn && calls.size() < kCallsPerTurn;) {
            const ssize_t count = recv(found->second.fd, readBuffer_.data(), readBuffer_.size(), MSG_DONTWAIT);
            if (count < 0 && (errno == EAGAIN || errno == EINTR)) break;
            if (count <= 0 && taken > 0) break;
            if (count <= 0) return disconnect(id);
            taken += static_cast<std::size_t>(count);
            try {
                found->second.decoder.append(readBuffer_.data(), static_cast<std::size_t>(count));
                while (auto call = found->second.decoder.next()) calls.push_back(std::move(*call));
            } catch (const FramingError&) {
                return disconnect(id);
            }
        }
    }
    for (const auto& call : calls) {
        if (auto answer = answerCallMessage(service_, session, call)) send(id, *answer);
    }
}

// Never waits for the client and never closes a session from inside a call or a push: the service may be in the
// middle of it.
void SimulatorServer::send(ConnectionId id, const nlohmann::json& message) {
    const auto found = connections_.find(id);
    if (found == connections_.end() || found->second.fd < 0) return;
    Connection& connection = found->second;
    std::vector<std::uint8_t> frame = encodeFrame(message);
    if (connection.pending.size() - connection.sent + frame.size() > limits_.pendingBytes) return disconnectLater(id);
    // Nothing waiting is the usual case: the frame becomes the buffer, not a copy of megabytes of pixels.
    if (connection.pending.empty()) {
        connection.pending = std::move(frame);
    } else {
        connection.pending.insert(connection.pending.end(), frame.begin(), frame.end());
    }
    if (!flush(connection)) return disconnectLater(id);
    watch(id, connection, connection.sent < connection.pending.size());
}

bool SimulatorServer::flush(Connection& connection) {
    while (connection.sent < connection.pending.size()) {
        const ssize_t count = ::send(connection.fd, connection.pending.data() + connection.sent,
                                     connection.pending.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) break;
        if (count <= 0) return false;
        connection.sent += static_cast<std::size_t>(count);
    }
    // Drop what went out once it is most of the buffer, so a slow reader does not keep it all.
    if (connection.sent * 2 >= connection.pending.size()) {
        connection.pending.erase(connection.pending.begin(),
                                 connection.pending.begin() + static_cast<std::ptrdiff_t>(connection.sent));
        connection.sent = 0;
    }
    return true;
}

void SimulatorServer::watch(ConnectionId id, Connection& connection, bool writes) {
    if (connection.watch != 0 && connection.watchingWrites == writes) return;
    if (connection.watch != 0) loop_.unwatch(connection.watch);
    const FdEvents events = writes ? FdEvents::readable | FdEvents::writable : FdEvents::readable;
    connection.watch = loop_.watch(connection.fd, events, [this, id](FdEvents fired) { handleEvents(id, fired); });
    connection.watchingWrites = writes;
}

// Stops serving the connection at once and lets it go once the call or push in progress is over.
void SimulatorServer::disconnectLater(ConnectionId id) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    loop_.unwatch(found->second.watch);
    found->second.watch = 0;
    close(found->second.fd);
    found->second.fd = -1;
    loop_.post([this, id] { disconnect(id); });
}

void SimulatorServer::disconnect(ConnectionId id) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    if (found->second.watch != 0) loop_.unwatch(found->second.watch);
    const SessionId session = found->second.session;
    if (found->second.fd >= 0) close(found->second.fd);
    connections_.erase(found);
    service_.closeSession(session);
}

}  // namespace vell::sim
