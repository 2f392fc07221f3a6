/*
 * Turns messages into CBOR and back, requiring a keyed container both ways: encoding throws for
 * anything else, while decoding answers nullopt, as it does when decodeBoundedCbor refuses the
 * bytes.
 */
#include "Platform/XPC/MessageCoder.h"

#include "Platform/Coding/BoundedCbor.h"
#include "Platform/XPC/XPCError.h"

namespace vell {

std::vector<std::uint8_t> encodeMessage(const XPCMessage& message) {
    if (!message.is_object()) throw XPCError(XPCError::Code::invalidMessage, "a message must be a keyed container");
    return XPCMessage::to_cbor(message);
}

std::optional<XPCMessage> decodeMessage(std::span<const std::uint8_t> bytes) {
    auto message = decodeBoundedCbor(bytes);
    if (!message || !message->is_object()) return std::nullopt;
    return message;
}

}  // namespace vell
