#pragma once

#include "Platform/XPC/FrameReader.h"

#include <chrono>
#include <optional>
#include <span>

namespace vell::test {

// Bounded, blocking frame I/O over the plumbing's non-blocking sockets, for the test peers that play a service
// or a client by hand. Throws std::runtime_error when the bound passes first.

void writeBytes(int socket, std::span<const std::uint8_t> bytes, std::chrono::milliseconds bound);

// The next frame; absent when the other end closed or reset the connection.
std::optional<xpc::WireFrame> readFrame(int socket, xpc::FrameReader& reader, std::chrono::milliseconds bound);

}  // namespace vell::test
