#pragma once

#include "Platform/Coding/Json.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vell {

// How deep CBOR from outside may nest: far beyond any message of the system, far short of the stack.
inline constexpr std::size_t kMaximumCborDepth = 128;

// Decodes bytes from outside the process as exactly one CBOR data item, in the JSON library's mapping (text,
// numbers, booleans, null, arrays, maps keyed by text, byte strings), as the library's own reader would. The bytes
// are checked before any value is built from them: every length must fit in the bytes that follow, nesting stays
// within kMaximumCborDepth, text is UTF-8, a negative integer fits 64 bits, and nothing follows the item. Tags,
// undefined and other simple values are refused too. Answers none for anything else; never throws.
std::optional<nlohmann::json> decodeBoundedCbor(std::span<const std::uint8_t> bytes);

}  // namespace vell
