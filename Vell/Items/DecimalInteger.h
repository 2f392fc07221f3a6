#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vell {

// An ASCII decimal digit; other scripts' digits are not.
inline bool isDecimalDigit(char character) { return character >= '0' && character <= '9'; }

// `text` as a signed 64-bit integer when it is an optional "+" or "-" followed by decimal digits and nothing
// else, and the value fits; none otherwise (empty, a lone sign, spaces, any other character, overflow).
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);

}  // namespace vell
