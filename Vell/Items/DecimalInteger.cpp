/*
 * Turns text into a signed 64-bit integer: the characters are checked first, which leaves
 * std::from_chars only the conversion and the range check.
 */
#include "Vell/Items/DecimalInteger.h"

#include <algorithm>
#include <charconv>

namespace vell {

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
    const bool hasSign = text.starts_with('+') || text.starts_with('-');
    const std::string_view digits = hasSign ? text.substr(1) : text;
    // Skips one sign only: "+-5" leaves "-5", whose "-" is no digit, so from_chars never gets to
    // accept it.
    if (digits.empty() || !std::ranges::all_of(digits, isDecimalDigit)) return std::nullopt;

    // The conversion takes a "-" but no "+".
    const std::string_view number = text.starts_with('+') ? digits : text;
    std::int64_t value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace vell
