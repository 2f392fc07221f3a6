#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vell::sim {

// The keyboard layouts the simulated Mac offers as its current ASCII-capable one.
enum class KeyboardLayout {
    unitedStates,  // the U.S. layout of an ANSI keyboard
    none,          // no ASCII-capable layout at all
};

// What the key types on the layout with no modifier held: a letter in lower case, a digit, a punctuation mark,
// the keypad's digits and operators, a blank for the space bar; none for a key that types no visible character
// (arrows, function keys, Return, Escape, modifiers), a code no key has, or any key without a layout.
std::optional<std::string> layoutCharacter(KeyboardLayout layout, std::uint16_t keyCode);

// The key that types a character on the layout: the one typing it with no modifier held, or, for a capital letter,
// the one typing its small letter with Shift; key code 0 without Shift for a character no key types.
struct KeyStroke {
    std::uint16_t keyCode = 0;
    bool shift = false;
    bool operator==(const KeyStroke&) const = default;
};
KeyStroke layoutKeyStroke(KeyboardLayout layout, std::string_view character);

}  // namespace vell::sim
