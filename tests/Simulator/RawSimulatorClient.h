#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/Files/OwnedFd.h"
#include "Simulator/Link/Framing.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace vell::sim::test {

// A client of a simulator server that speaks the protocol by hand, so that a test can send what no link would and
// leave answers unread. Every wait is bounded: one that runs out of time throws.
class RawSimulatorClient {
public:
    // `turn`, when given, is called while waiting: a server on the test's own loop gets its turn there.
    explicit RawSimulatorClient(const std::filesystem::path& socket, std::function<void()> turn = {});

    // False when the server closed the connection before every byte went out.
    bool sendBytes(std::span<const std::uint8_t> bytes);
    bool send(const nlohmann::json& message) { return sendBytes(encodeFrame(message)); }
    // The next message; none once the server has closed the connection.
    std::optional<nlohmann::json> receive();

private:
    void waitFor(short events);

    OwnedFd socket_;
    std::function<void()> turn_;
    FrameDecoder decoder_;
};

}  // namespace vell::sim::test
