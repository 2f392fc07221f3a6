/*
 * Formats a double through to_chars, returning early for non-finite values, which would otherwise
 * gain a ".0".
 */
#include "Shared/Diagnostics/DoubleDescription.h"

#include <charconv>
#include <cmath>

namespace vell {

std::string doubleDescription(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    // An exponent is enough: "1e+300" stays, "24" becomes "24.0".
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace vell
