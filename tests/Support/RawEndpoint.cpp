/*
 * Lets a test play a service by hand: accept takes a client from the listening socket and wraps it
 * in a RawConnection, whose reads and writes then share one time bound.
 */
#include "tests/Support/RawEndpoint.h"

#include "Platform/XPC/WireFrame.h"
#include "tests/Support/BlockingFrames.h"

#include <poll.h>
#include <sys/socket.h>

#include <stdexcept>

namespace vell::test {

namespace {

constexpr auto kIoBound = std::chrono::seconds(10);

}  // namespace

RawConnection RawEndpoint::accept(std::chrono::milliseconds bound) {
    pollfd waiting{endpoint_.socket(), POLLIN, 0};
    // A time-out gives 0 and an error -1, a wait interrupted by a signal included; both throw.
    if (::poll(&waiting, 1, static_cast<int>(bound.count())) != 1) throw std::runtime_error("no client connected");
    OwnedFd socket(::accept4(endpoint_.socket(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket) throw std::runtime_error("accept failed");
    return RawConnection(std::move(socket));
}

bool RawEndpoint::hasWaitingConnection() const {
    pollfd waiting{endpoint_.socket(), POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
}

xpc::WireFrame RawConnection::receive() {
    auto frame = readFrame(socket_.get(), reader_, kIoBound);
    if (!frame) throw std::runtime_error("the client closed the connection");
    return std::move(*frame);
}

// A frame that arrives instead gives false and is used up, so a later receive does not return it.
bool RawConnection::isClosedByClient() { return !readFrame(socket_.get(), reader_, kIoBound); }

void RawConnection::send(const xpc::WireFrame& frame) { sendBytes(xpc::encodeFrame(frame)); }

void RawConnection::sendBytes(std::span<const std::uint8_t> bytes) { writeBytes(socket_.get(), bytes, kIoBound); }

}  // namespace vell::test
