#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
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

    // A fresh version-4 UUID from the kernel's random source; std::system_error should that source fail.
    static UUID random();

    // The canonical text form in upper case, as the window server writes it.
    std::string string() const;

    bool operator==(const UUID&) const = default;
    // By their bytes, so that maps keyed by UUID list them alike on every run.
    auto operator<=>(const UUID&) const = default;
    std::size_t hash() const;

private:
    explicit UUID(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    std::array<std::uint8_t, 16> bytes_;
};

}  // namespace vell

template <>
struct std::hash<vell::UUID> {
    std::size_t operator()(const vell::UUID& uuid) const noexcept { return uuid.hash(); }
};
