#pragma once

#include <type_traits>

// Makes an enum class a set of flags: `|`, `&` and `|=` combine sets, and every question about a set says which
// it asks, `hasAll(set, flags)` (every one of `flags` is in `set`) or `hasAny(set, flags)` (at least one is).
// Use it next to the enum, in the enum's namespace, so that argument-dependent lookup finds the functions:
//
//     enum class FdEvents : std::uint32_t { readable = 1, writable = 2, hangup = 4 };
//     VELL_FLAG_SET(FdEvents)
//
// The empty set is the value-initialised enum (`FdEvents{}`).
#define VELL_FLAG_SET(Enum)                                                                                       \
    [[nodiscard]] constexpr Enum operator|(Enum left, Enum right) {                                               \
        using Bits = std::underlying_type_t<Enum>;                                                                \
        return static_cast<Enum>(static_cast<Bits>(left) | static_cast<Bits>(right));                             \
    }                                                                                                             \
    [[nodiscard]] constexpr Enum operator&(Enum left, Enum right) {                                               \
        using Bits = std::underlying_type_t<Enum>;                                                                \
        return static_cast<Enum>(static_cast<Bits>(left) & static_cast<Bits>(right));                             \
    }                                                                                                             \
    constexpr Enum& operator|=(Enum& set, Enum flags) { return set = set | flags; }                              \
    [[nodiscard]] constexpr bool hasAll(Enum set, Enum flags) { return (set & flags) == flags; }                 \
    [[nodiscard]] constexpr bool hasAny(Enum set, Enum flags) { return (set & flags) != Enum{}; }
