#include "Platform/Log/LogText.h"

#include <array>

namespace vell {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

// The longest a cut note can be: "… (" + the 20 digits of the largest size + " bytes in all)".
constexpr std::size_t kCutNoteRoom = 64;

bool isC0OrDelete(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// U+0080 to U+009F, as UTF-8 writes them.
bool isC1At(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xc2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9f;
}

std::string escapeOf(unsigned char byte) {
    switch (byte) {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: return std::string("\\x") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xf];
    }
}

std::string c1EscapeOf(unsigned char second) {
    return std::string("\\u00") + kHexDigits[second >> 4] + kHexDigits[second & 0xf];
}

bool isContinuationByte(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The message escaped, stopping before the piece that would take it past `room` bytes; `consumed` tells how much
// of the message that covers.
std::string escapedWithin(std::string_view message, std::size_t room, std::size_t& consumed) {
    std::string out;
    std::size_t at = 0;
    while (at < message.size()) {
        const auto byte = static_cast<unsigned char>(message[at]);
        std::string piece;
        std::size_t width = 1;
        if (isC0OrDelete(byte)) {
            piece = escapeOf(byte);
        } else if (isC1At(message, at)) {
            piece = c1EscapeOf(static_cast<unsigned char>(message[at + 1]));
            width = 2;
        } else {
            // A character is at most four bytes; a longer run of continuation bytes is no text anyway.
            while (width < 4 && at + width < message.size() &&
                   isContinuationByte(static_cast<unsigned char>(message[at + width])))
                ++width;
            piece = std::string(message.substr(at, width));
        }
        if (out.size() + piece.size() > room) break;
        out += piece;
        at += width;
    }
    consumed = at;
    return out;
}

}  // namespace

std::string loggableText(std::string_view message) {
    std::size_t consumed = 0;
    // One byte past the bound tells whether the message fits; no more of a long one is looked at.
    std::string whole = escapedWithin(message.substr(0, kMaxLogMessageBytes + 1), kMaxLogMessageBytes, consumed);
    if (consumed == message.size()) return whole;
    std::string cut = escapedWithin(message, kMaxLogMessageBytes - kCutNoteRoom, consumed);
    return cut + "… (" + std::to_string(message.size()) + " bytes in all)";
}

}  // namespace vell
