#pragma once

#include <nlohmann/json.hpp>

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

// Collects bytes as they arrive and hands out whole messages. It holds at most one frame it has not handed out,
// so what it buffers stays within the frame limit it was made with and the bytes of one append.
class FrameDecoder {
public:
    explicit FrameDecoder(std::size_t maximumFrameSize = kMaximumFrameSize) : maximumFrameSize_(maximumFrameSize) {}

    void append(const std::uint8_t* data, std::size_t size);
    // The next whole message, if one has arrived. Throws FramingError on a frame above the limit or one that is
    // not CBOR within the bounds of decodeBoundedCbor (Platform/Coding/BoundedCbor.h); nothing else.
    std::optional<nlohmann::json> next();

private:
    std::size_t maximumFrameSize_;
    std::vector<std::uint8_t> buffer_;
};

// Writes all bytes to a blocking descriptor; false when the peer is gone.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes);

}  // namespace vell::sim
