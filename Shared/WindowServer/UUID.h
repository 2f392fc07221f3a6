#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// A universally unique identifier as the window server hands them out for displays. Two UUIDs are equal when
// their 16 bytes are, however their texts were written.
class UUID {
public:
    // The canonical text form, 8-4-4-4-12 hexadecimal digits in either case; none for anything else.
    static std::optional<UUID> parse(std::string_view text);

    // The canonical text form in upper case, as the window server writes it.
    std::string string() const;

    bool operator==(const UUID&) const = default;

private:
    explicit UUID(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    std::array<std::uint8_t, 16> bytes_;
};

}  // namespace vell
