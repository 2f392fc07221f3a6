/*
 * Buffers stream bytes and parses frames from them: a little-endian length, then a header with a
 * kind byte and a 64-bit number, then the body. next moves consumed_ only past a whole frame, so a
 * partial one is parsed again from its start once append has added more.
 */
#include "Platform/XPC/FrameReader.h"

#include "Platform/XPC/XPCError.h"

namespace vell::xpc {

namespace {

std::uint64_t readLittleEndian(const std::uint8_t* bytes, std::size_t width) {
    std::uint64_t value = 0;
    // The first byte is the lowest: 01 02 gives 1 + 2 * 256 = 513.
    for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

bool isKnownKind(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(FrameKind::request) ||
           kind == static_cast<std::uint8_t>(FrameKind::reply) || kind == static_cast<std::uint8_t>(FrameKind::noReply);
}

}  // namespace

void FrameReader::append(std::span<const std::uint8_t> bytes) {
    // Drop what was consumed once it is most of the buffer, so a long session does not grow it without end.
    if (consumed_ > 0 && consumed_ * 2 >= buffer_.size()) {
        // With 60 of 100 bytes consumed, the 40 left move to the front; with 40 consumed nothing
        // moves. An erase thus never shifts more bytes than it drops.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<WireFrame> FrameReader::next() {
    const auto available = buffer_.size() - consumed_;
    if (available < kFrameLengthSize) return std::nullopt;
    const auto* start = buffer_.data() + consumed_;
    const auto length = readLittleEndian(start, kFrameLengthSize);
    // The length counts header and body but not its own field. It is checked before waiting for
    // the rest, so an impossible one fails at once instead of filling the buffer.
    if (length < kFrameHeaderSize || length > kFrameHeaderSize + kMaxFrameBody) {
        throw XPCError(XPCError::Code::interrupted, "a frame of impossible length " + std::to_string(length));
    }
    if (available < kFrameLengthSize + length) return std::nullopt;
    const auto* header = start + kFrameLengthSize;
    if (!isKnownKind(header[0])) {
        throw XPCError(XPCError::Code::interrupted, "a frame of unknown kind " + std::to_string(header[0]));
    }
    WireFrame frame{static_cast<FrameKind>(header[0]), readLittleEndian(header + 1, 8),
                    std::vector<std::uint8_t>(header + kFrameHeaderSize, header + length)};
    consumed_ += kFrameLengthSize + length;
    return frame;
}

}  // namespace vell::xpc
