/*
 * Converts between bytes and padded Base64 in groups of three bytes and four characters. Both
 * directions gather a group into the low 24 bits of an integer and shift the pieces out from the
 * top. The decoder uses a reverse table built from the encoder's alphabet, so the two cannot
 * disagree.
 */
#include "Platform/Coding/Base64.h"

#include <algorithm>
#include <array>

namespace vell {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeSextets() {
    std::array<int, 256> sextets{};
    // -1 marks characters outside the alphabet, '=' among them.
    sextets.fill(-1);
    for (std::size_t index = 0; index < kAlphabet.size(); ++index) {
        sextets[static_cast<unsigned char>(kAlphabet[index])] = static_cast<int>(index);
    }
    return sextets;
}

constexpr std::array<int, 256> kSextets = makeSextets();

}  // namespace

std::string base64Encoded(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t start = 0; start < bytes.size(); start += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - start);
        std::uint32_t group = 0;
        for (std::size_t offset = 0; offset < 3; ++offset) {
            // Bytes missing from the last group count as zero bits.
            group = (group << 8) | (offset < count ? bytes[start + offset] : 0);
        }
        for (std::size_t sextet = 0; sextet < 4; ++sextet) {
            // A group of count bytes fills count + 1 characters: the single byte 0x4d becomes
            // 0x4d0000, sextets 19 and 16, then padding, "TQ==".
            text += sextet <= count ? kAlphabet[(group >> (18 - 6 * sextet)) & 0x3f] : '=';
        }
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decoded(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // At most two are counted; a third '=' meets the table's -1 and is refused.
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t start = 0; start < text.size(); start += 4) {
        std::uint32_t group = 0;
        for (std::size_t offset = 0; offset < 4; ++offset) {
            const std::size_t position = start + offset;
            const bool isPadding = position >= text.size() - padding;
            const int sextet = isPadding ? 0 : kSextets[static_cast<unsigned char>(text[position])];
            if (sextet < 0) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(sextet);
        }
        // Only the last group is shortened: "TQ==" has padding 2 and yields one byte.
        const std::size_t count = start + 4 == text.size() ? 3 - padding : 3;
        for (std::size_t byte = 0; byte < count; ++byte) bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * byte)));
    }
    return bytes;
}

}  // namespace vell
