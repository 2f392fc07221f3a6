/*
 * Converts UUIDs between their 16 bytes and their text, draws random ones and hashes them. Parsing
 * and printing agree on where the hyphens stand, so printed text parses back to the same bytes.
 * Parsing accepts both letter cases, while printing uses upper case only.
 */
#include "Shared/WindowServer/UUID.h"

#include "Platform/Files/LastError.h"
#include "Shared/WindowServer/HashCombine.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace vell {

namespace {

// 32 hexadecimal digits and 4 hyphens.
constexpr std::size_t kTextLength = 36;

bool isHyphenPosition(std::size_t index) { return index == 8 || index == 13 || index == 18 || index == 23; }

std::optional<std::uint8_t> hexDigit(char character) {
    if (character >= '0' && character <= '9') return static_cast<std::uint8_t>(character - '0');
    if (character >= 'a' && character <= 'f') return static_cast<std::uint8_t>(character - 'a' + 10);
    if (character >= 'A' && character <= 'F') return static_cast<std::uint8_t>(character - 'A' + 10);
    return std::nullopt;
}

// Fills `bytes` from the kernel's random source, which never runs dry once the system is up.
void fillRandomly(std::array<std::uint8_t, 16>& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // The call may deliver fewer bytes than asked for, so the loop continues after those
        // already filled. An interruption by a signal is retried; other errors throw.
        const ssize_t count = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (count < 0) {
            if (errno == EINTR) continue;
            throwLastError("getrandom");
        }
        filled += static_cast<std::size_t>(count);
    }
}

// Copying avoids an unaligned read. `offset` may be at most 8, and the value depends on the
// machine's byte order, so hashes should not be stored or exchanged.
std::uint64_t eightBytes(const std::array<std::uint8_t, 16>& bytes, std::size_t offset) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace

UUID UUID::random() {
    std::array<std::uint8_t, 16> bytes{};
    fillRandomly(bytes);
    // Only the high half of the byte is replaced: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    // Only the top two bits are set: 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    return UUID(bytes);
}

std::size_t UUID::hash() const {
    std::size_t seed = 0;
    hashCombine(seed, eightBytes(bytes_, 0));
    hashCombine(seed, eightBytes(bytes_, 8));
    return seed;
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != kTextLength) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t nibble = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (isHyphenPosition(index)) {
            if (text[index] != '-') return std::nullopt;
            continue;
        }
        const auto digit = hexDigit(text[index]);
        if (!digit) return std::nullopt;
        // Two digits make a byte, the high half first: "3F" gives 0x03, then 0x3F. The length
        // check and the four skipped hyphens leave exactly 32 digits, so the index stays below 16.
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] << 4 | *digit);
        ++nibble;
    }
    return UUID(bytes);
}

std::string UUID::string() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(kTextLength);
    for (std::size_t index = 0; index < bytes_.size(); ++index) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where
        // `parse` expects them.
        if (index == 4 || index == 6 || index == 8 || index == 10) text.push_back('-');
        text.push_back(kDigits[bytes_[index] >> 4]);
        text.push_back(kDigits[bytes_[index] & 0xF]);
    }
    return text;
}

}  // namespace vell
