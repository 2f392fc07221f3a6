/*
 * Carries calls and pushes over one stream socket. A caller registers an empty slot under a fresh
 * id, writes its frame and sleeps until the reader thread fills the slot or marks the link closed.
 * The reader tells pushes from answers by their "push" key. mutex_ guards the slots, the id
 * counter and the closed flag, while writeMutex_ guards only writing.
 */
#include "Simulator/Link/SocketLink.h"

#include "Simulator/Link/Framing.h"
#include "Simulator/Link/SocketPath.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vell::sim {

namespace {

int connectTo(const std::filesystem::path& path) {
    const auto address = socketAddress(path);
    if (!address) throw LinkError("socket path too long: " + path.string());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw LinkError(std::string("cannot make a socket: ") + std::strerror(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        close(fd);
        throw LinkError("vell-sim is not running at " + path.string() + " (" + std::strerror(error) + ")");
    }
    return fd;
}

}  // namespace

std::unique_ptr<SocketLink> SocketLink::connect(const std::filesystem::path& path, Executor* pushExecutor,
                                                std::optional<ProcessIdentity> identity) {
    std::unique_ptr<SocketLink> link(new SocketLink(connectTo(path), pushExecutor));
    // The link is already owned here, so a refused introduction destroys it, which stops the
    // reader and closes the descriptor.
    link->introduce(identity);
    return link;
}

// reader_ is the last member declared, so the mutexes and the slots exist before the thread starts
// using them.
SocketLink::SocketLink(int fd, Executor* pushExecutor)
    : fd_(fd), pushExecutor_(pushExecutor), reader_([this] { readAnswersAndPushes(); }) {}

SocketLink::~SocketLink() {
    // The shutdown wakes the reader from recv so that join can return. Closing comes last, or the
    // reader could use a descriptor number that has been reused.
    shutdown(fd_, SHUT_RDWR);
    reader_.join();
    close(fd_);
}

Reply SocketLink::call(std::string_view method, nlohmann::json args) {
    std::unique_lock lock(mutex_);
    if (closed_) throw LinkError("the connection to vell-sim is closed");
    const std::uint64_t id = nextId_++;
    // The slot must exist before the frame is sent, because an answer whose id is not found is
    // dropped.
    waiting_.emplace(id, std::nullopt);
    lock.unlock();
    transmit(id, method, std::move(args));
    lock.lock();
    answered_.wait(lock, [&] { return closed_ || waiting_.at(id).has_value(); });
    std::optional<Reply> reply = std::move(waiting_.at(id));
    waiting_.erase(id);
    // An answer that came in before the close is still returned; only an empty slot means failure.
    if (!reply) throw LinkError("vell-sim closed the connection");
    return std::move(*reply);
}

// Ids of real calls start at 1, so an answer to id 0 finds no slot and is dropped.
void SocketLink::send(std::string_view method, nlohmann::json args) { transmit(0, method, std::move(args)); }

void SocketLink::transmit(std::uint64_t id, std::string_view method, nlohmann::json args) {
    const auto frame = encodeFrame({{"id", id}, {"call", method}, {"args", std::move(args)}});
    // Held for the whole frame so that frames of different threads do not mix. The reader does not
    // need this lock and can take in answers during a long write.
    std::lock_guard lock(writeMutex_);
    writeAll(fd_, frame);  // a failed write shows up as the connection closing
}

void SocketLink::readAnswersAndPushes() {
    FrameDecoder decoder;
    std::uint8_t buffer[16384];
    try {
        for (;;) {
            const ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            decoder.append(buffer, static_cast<std::size_t>(count));
            while (auto message = decoder.next()) {
                if (message->contains("push")) {
                    if (pushExecutor_) deliverPush(*pushExecutor_, std::move(*message));
                    continue;
                }
                std::lock_guard lock(mutex_);
                const auto waiting = waiting_.find(message->value("id", std::uint64_t{0}));
                if (waiting == waiting_.end()) continue;
                // The result is taken over, not copied: a snapshot's is tens of megabytes.
                const auto result = message->find("result");
                waiting->second = Reply{message->value("error", 0), message->value("message", std::string()),
                                        result == message->end() ? nlohmann::json() : std::move(*result)};
                // All callers share one condition variable, so each is woken to check its own
                // slot.
                answered_.notify_all();
            }
        }
    } catch (const std::exception&) {
        // A garbled message ends the connection like a closed one.
    }
    std::lock_guard lock(mutex_);
    closed_ = true;
    answered_.notify_all();
}

}  // namespace vell::sim
