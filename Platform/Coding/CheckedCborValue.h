#pragma once

#include "Platform/Coding/Json.h"
#include <cstdint>
#include <span>

namespace vell {

namespace cbor {
// The parts of a data item's head: the major type in its top three bits, the additional information below.
enum class Major : std::uint8_t { unsignedInteger, negativeInteger, bytes, text, array, map, tag, simple };
inline constexpr std::uint8_t kIndefinite = 31;
inline constexpr std::uint8_t kBreak = 0xff;
}  // namespace cbor

// The value of one CBOR data item that decodeBoundedCbor's check has passed (and only of such bytes), in the JSON
// library's mapping, as the library's own reader would build it. Strings are taken whole, where the library's
// reader takes them a byte at a time: a window's pixels are megabytes.
nlohmann::json checkedCborValue(std::span<const std::uint8_t> bytes);

}  // namespace vell
