/*
 * Makes non-blocking sockets behave as blocking ones with a time limit. Both functions try the
 * transfer first and call waitFor only when the socket would block. One deadline, set on entry, is
 * shared by all the waits of a call.
 */
#include "tests/Support/BlockingFrames.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vell::test {

namespace {

using Clock = std::chrono::steady_clock;

// The time left is worked out anew each round, so an interrupted poll does not restart the bound.
// Less than a whole millisecond rounds down to 0 and counts as expired, which also keeps a
// negative timeout, meaning no limit, away from poll.
void waitFor(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) throw std::runtime_error("the peer did not respond in time");
        pollfd watched{socket, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        // Errors and hang-ups count as ready too; the caller's next send or recv then reports
        // them.
        if (ready > 0) return;
        if (ready < 0 && errno != EINTR) throw std::runtime_error(std::strerror(errno));
    }
}

bool isReset(int error) { return error == ECONNRESET || error == EPIPE; }

}  // namespace

void writeBytes(int socket, std::span<const std::uint8_t> bytes, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a signal that would end the
        // test process.
        const auto count = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count >= 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
        } else if (errno == EAGAIN) {
            waitFor(socket, POLLOUT, deadline);
        } else if (isReset(errno)) {
            return;  // the reader finds out that the peer has gone
        } else if (errno != EINTR) {
            throw std::runtime_error(std::strerror(errno));
        }
    }
}

std::optional<xpc::WireFrame> readFrame(int socket, xpc::FrameReader& reader, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    std::array<std::uint8_t, 64 * 1024> chunk;
    for (;;) {
        // Asked before the socket, because an earlier read may have brought in more than one
        // frame.
        if (auto frame = reader.next()) return frame;
        const auto count = ::recv(socket, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (count > 0) {
            reader.append({chunk.data(), static_cast<std::size_t>(count)});
        } else if (count == 0 || isReset(errno)) {
            return std::nullopt;
        } else if (errno == EAGAIN) {
            waitFor(socket, POLLIN, deadline);
        } else if (errno != EINTR) {
            throw std::runtime_error(std::strerror(errno));
        }
    }
}

}  // namespace vell::test
