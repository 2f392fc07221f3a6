#pragma once

#include "Platform/Coding/Json.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vell::sim {

// Messages travel over the simulator's socket as frames: a 4-byte big-endian length, then that many bytes of
// CBOR.
class FramingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaximumFrameSize = 64u << 20;
// The most pixel bytes one call carries, leaving the rest of its frame for what else the call says.
inline constexpr std::size_t kLargestImageBytesInACall = kMaximumFrameSize - (64u << 10);

std::vector<std::uint8_t> encodeFrame(const nlohmann::json& message);

// Collects bytes as they arrive and hands out whole messages. A frame whose header names a length above the limit
// it was made with is refused as soon as its header is in, before any of its body is kept.
class FrameDecoder {
public:
    explicit FrameDecoder(std::size_t maximumFrameSize = kMaximumFrameSize) : maximumFrameSize_(maximumFrameSize) {}

    // Throws FramingError on a frame above the limit; the connection's bytes after it cannot be trusted.
    void append(const std::uint8_t* data, std::size_t size);
    // The next whole message, if one has arrived. Throws FramingError on a frame that is not CBOR within the bounds
    // of decodeBoundedCbor (Platform/Coding/BoundedCbor.h); nothing else.
    std::optional<nlohmann::json> next();

private:
    // Where the bytes kept reach the next boundary: the end of the header or of the body being received.
    std::size_t nextBoundary() const;
    void crossBoundary();

    std::size_t maximumFrameSize_;
    std::vector<std::uint8_t> buffer_;
    std::size_t wholeFrames_ = 0;           // bytes of buffer_ in frames that have arrived whole
    std::optional<std::size_t> frameEnd_;  // in buffer_, of the frame being received once its header is in
};

// Writes all bytes to a blocking descriptor; false when the peer is gone.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes);

}  // namespace vell::sim
