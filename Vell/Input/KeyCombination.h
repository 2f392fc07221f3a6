#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/Input/KeyCode.h"

#include <cstdint>
#include <optional>

namespace vell {

// The modifier keys of a key combination, as bits of its raw value.
namespace Modifiers {
inline constexpr std::int64_t control = 1;
inline constexpr std::int64_t option = 2;
inline constexpr std::int64_t shift = 4;
inline constexpr std::int64_t command = 8;
}  // namespace Modifiers

// A key with the modifier keys held with it: what a global hotkey is pressed by.
struct KeyCombination {
    KeyCode key;
    std::int64_t modifiers = 0;  // Modifiers bits; others are ignored

    // The Carbon masks of the modifiers present.
    std::uint32_t carbonFlags() const;

    bool operator==(const KeyCombination&) const = default;
};

// The stored form: the JSON array [key code, modifiers].
PlistData encodeKeyCombination(const KeyCombination& combination);
// Throws SettingsDecodingError unless the data is JSON null (none) or an array of exactly two integers.
std::optional<KeyCombination> decodeOptionalKeyCombination(const PlistData& data);

}  // namespace vell
