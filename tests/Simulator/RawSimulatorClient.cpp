/*
 * Speaks the framed protocol over a non-blocking Unix socket, so that waiting stays in this code's
 * hands. Sending and receiving try the socket first and go to waitFor only on EAGAIN. The decoder
 * keeps bytes left over between calls to receive.
 */
#include "tests/Simulator/RawSimulatorClient.h"

#include "Simulator/Link/SocketPath.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace vell::sim::test {

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(20);

}  // namespace

RawSimulatorClient::RawSimulatorClient(const std::filesystem::path& socket, std::function<void()> turn)
    : socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)), turn_(std::move(turn)) {
    const auto address = socketAddress(socket);
    if (!socket_ || !address ||
        ::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        throw std::runtime_error("cannot connect to " + socket.string());
    }
}

void RawSimulatorClient::waitFor(short events) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (turn_) turn_();
        pollfd descriptor{socket_.get(), events, 0};
        // With a turn the poll lasts 1 ms, so the test's loop runs again soon; without one it may
        // sleep the whole 20000 ms. An interrupted poll returns -1 and goes round until the
        // deadline.
        if (::poll(&descriptor, 1, turn_ ? 1 : static_cast<int>(std::chrono::milliseconds(kWaitLimit).count())) > 0) {
            return;
        }
    }
    throw std::runtime_error(events == POLLOUT ? "the simulator server took no more of the calls in time"
                                               : "the simulator server did not answer in time");
}

bool RawSimulatorClient::sendBytes(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error and not a SIGPIPE that would end the
        // test process.
        const ssize_t count = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0 && errno == EAGAIN) {
            waitFor(POLLOUT);
        } else if (count < 0 && errno != EINTR) {
            return false;
        } else if (count > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
        }
    }
    return true;
}

std::optional<nlohmann::json> RawSimulatorClient::receive() {
    for (;;) {
        // One read can bring several frames, so the decoder is emptied before the socket is read
        // again.
        if (auto message = decoder_.next()) return message;
        std::uint8_t buffer[16384];
        const ssize_t count = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        if (count > 0) {
            decoder_.append(buffer, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EAGAIN) {
            waitFor(POLLIN);
        } else if (count == 0 || errno != EINTR) {
            return std::nullopt;
        }
    }
}

}  // namespace vell::sim::test
