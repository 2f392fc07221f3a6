/*
 * Takes the value's text, decodes it from Base64 and moves the bytes out; the final dereference
 * relies on fail not returning.
 */
#include "Vell/Automation/StoredBytes.h"

#include "Platform/Coding/Base64.h"

namespace vell {

std::vector<std::uint8_t> decodeStoredBytes(const messages::MessageValue& value) {
    auto bytes = base64Decoded(value.text());
    if (!bytes) value.fail(MessageDecodingError::Kind::dataCorrupted, "Encountered Data is not valid Base64.");
    return std::move(*bytes);
}

}  // namespace vell
