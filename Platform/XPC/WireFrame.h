#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vell::xpc {

enum class FrameKind : std::uint8_t { request = 1, reply = 2, noReply = 3 };

// One unit on the wire between a session and a listener: a request, the reply to one, or word that no reply
// will come. Laid out as the 32-bit little-endian length of what follows, the kind, the 64-bit little-endian
// request number and the coded message (nothing for noReply).
struct WireFrame {
    FrameKind kind;
    std::uint64_t requestId;
    std::vector<std::uint8_t> body;
};

inline constexpr std::size_t kFrameLengthSize = 4;
inline constexpr std::size_t kFrameHeaderSize = 1 + 8;          // kind and request number
inline constexpr std::size_t kMaxFrameBody = 64 * 1024 * 1024;  // far above the largest capture batch

// Throws XPCError(invalidMessage) when the body exceeds kMaxFrameBody.
std::vector<std::uint8_t> encodeFrame(const WireFrame& frame);

}  // namespace vell::xpc
