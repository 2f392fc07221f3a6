#pragma once

#include "Platform/Files/OwnedFd.h"
#include "Platform/XPC/FrameReader.h"

#include <span>

namespace vell::test {

// The service's end of one connection, driven by hand: the test reads and writes raw frames, or bytes no
// service would send. Reads are bounded; one that runs out of time or finds the connection closed throws.
class RawConnection {
public:
    explicit RawConnection(OwnedFd socket) : socket_(std::move(socket)) {}

    xpc::WireFrame receive();
    // True when the client has closed its end (and sent nothing more).
    bool isClosedByClient();

    void send(const xpc::WireFrame& frame);
    void sendBytes(std::span<const std::uint8_t> bytes);
    void close() { socket_.reset(); }

private:
    OwnedFd socket_;
    xpc::FrameReader reader_;
};

}  // namespace vell::test
