/*
 * Writes durations as text, in decimal seconds or whole milliseconds.
 */
#include "Shared/Diagnostics/DurationDescription.h"

#include <charconv>
#include <chrono>

namespace vell {

std::string durationDescription(Duration duration) {
    char digits[64];
    // Fixed format rules out exponents, so looking for a dot suffices: one second gives "1", then
    // "1.0".
    const auto end = std::to_chars(digits, digits + sizeof digits, toSeconds(duration), std::chars_format::fixed).ptr;
    std::string text(digits, end);
    if (text.find('.') == std::string::npos) text += ".0";
    return text + " seconds";
}

std::string wholeMilliseconds(Duration duration) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

}  // namespace vell
