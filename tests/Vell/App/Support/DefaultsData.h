#pragma once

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

}  // namespace vell::test
