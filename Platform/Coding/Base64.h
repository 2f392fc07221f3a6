#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// Standard Base64 with padding, as JSON carries bytes.
std::string base64Encoded(const std::vector<std::uint8_t>& bytes);

// The bytes of standard padded Base64; none for any other text (a wrong length, a character outside the
// alphabet, padding anywhere but at the end, white space).
std::optional<std::vector<std::uint8_t>> base64Decoded(std::string_view text);

}  // namespace vell
