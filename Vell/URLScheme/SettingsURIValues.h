#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vell::SettingsURIHandler {

// How the settings URL scheme reads the value texts of a URL. Nothing around a value is trimmed: a blank
// before or after it makes it unreadable.

// "true", "1", "yes" and "false", "0", "no", in any letter case.
std::optional<bool> parseBool(std::string_view text);

// The whole text as one floating-point literal of the POSIX locale: sign, decimal or hexadecimal digits with
// point and exponent, or the words for infinity and not-a-number.
struct ParsedNumber {
    enum class Outcome { invalid, nonFinite, finite };
    Outcome outcome = Outcome::invalid;
    double value = 0;  // for finite only
};
ParsedNumber parseNumber(const std::string& text);

// The icon refresh interval after clamping, snapped to 0 or to 1/N for a whole N from 1 to 30.
double snappedIconRefreshInterval(double clamped);

// An optional sign and decimal digits within 64 bits, clamped to 2...10.
std::optional<std::int64_t> parseGridColumns(std::string_view text);

}  // namespace vell::SettingsURIHandler
