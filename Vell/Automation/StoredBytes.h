#pragma once

#include "Shared/Messages/MessageValue.h"

#include <cstdint>
#include <vector>

namespace vell {

// Bytes stored as standard padded Base64 text; any other text is corrupted data, a value of another type a type
// mismatch (MessageDecodingError).
std::vector<std::uint8_t> decodeStoredBytes(const messages::MessageValue& value);

}  // namespace vell
