#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Input/KeyCode.h"
#include "Vell/Input/Modifiers.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// A key with the modifier keys held with it: what a global hotkey is pressed by. A plain value.
struct KeyCombination {
    KeyCode key;
    Modifiers modifiers;

    // The shortcut as a Mac writes it (shortcutText): the modifier symbols, then the key's name from
    // KeyCode::keyNames (else what it types on the current layout) with each word capitalised: "⌃⌘Space", "⇧⌘A".
    std::string stringValue(Keyboard& keyboard) const;

    // Whether the system's own enabled shortcuts use exactly this combination; asks the system at every call.
    bool isReservedBySystem(Keyboard& keyboard) const;
    // The system's enabled shortcuts in its order; empty, with the error logged under "KeyCombination", when the
    // list cannot be read. Main thread.
    static std::vector<KeyCombination> systemReservedCombinations(Keyboard& keyboard);
    // One entry of the system's list: none unless it is switched on and has an integer key code and modifiers.
    static std::optional<KeyCombination> fromSymbolicHotKey(const PlistDictionary& symbolicHotKey);

    bool operator==(const KeyCombination&) const = default;
};

// A stored key combination that does not read.
class KeyCombinationDecodingError : public SettingsDecodingError {
public:
    using SettingsDecodingError::SettingsDecodingError;
};

// The stored form: the JSON array [key code, modifiers].
PlistData encodeKeyCombination(const KeyCombination& combination);
// Throws KeyCombinationDecodingError unless the data is a JSON array of exactly two integers ("Expected 2 encoded
// values, found " and the count for any other length), the first a key code from 0 to 65535, which is all a
// keyboard can report.
KeyCombination decodeKeyCombination(const PlistData& data);
// The same, with JSON null for no combination.
std::optional<KeyCombination> decodeOptionalKeyCombination(const PlistData& data);

}  // namespace vell

template <>
struct std::hash<vell::KeyCombination> {
    std::size_t operator()(const vell::KeyCombination& combination) const noexcept {
        const std::size_t key = std::hash<vell::KeyCode>{}(combination.key);
        return key ^ (std::hash<vell::Modifiers>{}(combination.modifiers) + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2));
    }
};
