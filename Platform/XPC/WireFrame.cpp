/*
 * Writes a frame into one contiguous buffer, checking the body's size before allocating anything.
 */
#include "Platform/XPC/WireFrame.h"

#include "Platform/XPC/XPCError.h"

namespace vell::xpc {

namespace {

// Shifts out the lowest byte first whatever the machine's byte order: 258 at width 4 becomes 2, 1,
// 0, 0.
void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> encodeFrame(const WireFrame& frame) {
    if (frame.body.size() > kMaxFrameBody) {
        throw XPCError(XPCError::Code::invalidMessage, "a message of " + std::to_string(frame.body.size()) +
                                                           " bytes exceeds the limit of " +
                                                           std::to_string(kMaxFrameBody));
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kFrameLengthSize + kFrameHeaderSize + frame.body.size());
    // The length counts kind, number and body but not itself: a 10-byte body gives 19, and 23
    // bytes in all. The body limit keeps it within 32 bits.
    appendLittleEndian(bytes, kFrameHeaderSize + frame.body.size(), kFrameLengthSize);
    bytes.push_back(static_cast<std::uint8_t>(frame.kind));
    appendLittleEndian(bytes, frame.requestId, 8);
    bytes.insert(bytes.end(), frame.body.begin(), frame.body.end());
    return bytes;
}

}  // namespace vell::xpc
