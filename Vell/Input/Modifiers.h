#pragma once

#include "Platform/Events/EventConstants.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vell {

// The modifier keys held with a key, as a set of bits: control 1, option 2, shift 4, command 8. No other bit is
// defined; caps lock, the function key, the numeric pad and help are dropped by every conversion into the set.
// Stored as the bare raw value.
struct Modifiers {
    std::int64_t rawValue = 0;

    static const Modifiers control;
    static const Modifiers option;
    static const Modifiers shift;
    static const Modifiers command;

    // The members present in the given Carbon mask, or AppKit modifier flags; other bits are ignored.
    static Modifiers fromCarbonFlags(std::uint32_t carbonFlags);
    static Modifiers fromNSEventFlags(EventFlags flags);

    // The symbol of each member present, in the order ⌃⌥⇧⌘; empty for none.
    std::string symbols() const;
    // The AppKit modifier flags of the members present, as the shortcut text takes them.
    EventFlags eventFlags() const;
    // The OR of the Carbon masks of the members present.
    std::uint32_t carbonFlags() const;

    bool contains(Modifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr Modifiers operator|(Modifiers other) const { return {rawValue | other.rawValue}; }
    bool operator==(const Modifiers&) const = default;
};

inline constexpr Modifiers Modifiers::control{1};
inline constexpr Modifiers Modifiers::option{2};
inline constexpr Modifiers Modifiers::shift{4};
inline constexpr Modifiers Modifiers::command{8};

}  // namespace vell

template <>
struct std::hash<vell::Modifiers> {
    std::size_t operator()(const vell::Modifiers& modifiers) const noexcept {
        return std::hash<std::int64_t>{}(modifiers.rawValue);
    }
};
