#include "Shared/Diagnostics/DurationDescription.h"

#include <charconv>

namespace vell {

std::string durationDescription(Duration duration) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, toSeconds(duration), std::chars_format::fixed).ptr;
    std::string text(digits, end);
    if (text.find('.') == std::string::npos) text += ".0";
    return text + " seconds";
}

}  // namespace vell
