#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <cctype>
#include <string>
#include <string_view>

namespace vell::test {

// Bytes as the `defaults` tool takes them after -data: two lower-case hexadecimal digits each.
inline std::string defaultsData(std::string_view bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        hex += kDigits[static_cast<unsigned char>(byte) >> 4];
        hex += kDigits[static_cast<unsigned char>(byte) & 0xf];
    }
    return hex;
}

// The bytes of a data value as `defaults read` shows them, in hexadecimal digits between other characters.
inline std::string bytesOfDefaultsData(std::string_view shown) {
    std::string digits;
    for (const char character : shown) {
        if (std::isxdigit(static_cast<unsigned char>(character))) digits += character;
    }
    std::string bytes;
    for (std::size_t index = 0; index + 1 < digits.size(); index += 2) {
        bytes.push_back(static_cast<char>(std::stoi(digits.substr(index, 2), nullptr, 16)));
    }
    return bytes;
}

// The same bytes as a property list's data.
inline PlistData bytesOfShownData(std::string_view shown) {
    const std::string bytes = bytesOfDefaultsData(shown);
    return PlistData(bytes.begin(), bytes.end());
}

}  // namespace vell::test
