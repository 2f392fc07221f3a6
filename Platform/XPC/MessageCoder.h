#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/XPC/XPCMessage.h"

// The whole library, not XPCMessage.h's declaration: decodeMessage answers the value inside a std::optional, which
// no caller can hold without the complete type.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vell {

// The one coder the application and both services use for every message: CBOR. Byte buffers become CBOR byte
// strings and integers keep their width and sign, so both cross unchanged.

// Throws XPCError(invalidMessage) for anything but a keyed container.
std::vector<std::uint8_t> encodeMessage(const XPCMessage& message);

// Absent when the bytes are not exactly one CBOR keyed container within the limits of decodeBoundedCbor
// (BoundedCbor.h): a negative integer below -2^63, text that is not UTF-8 or nesting too deep is refused, never
// wrapped or followed. Never throws.
std::optional<XPCMessage> decodeMessage(std::span<const std::uint8_t> bytes);

}  // namespace vell
