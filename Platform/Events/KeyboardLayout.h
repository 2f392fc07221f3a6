#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vell {

// The current ASCII-capable keyboard layout, which on this platform is always the U.S. layout of an ANSI
// keyboard. Answers the text a key types with no modifier held (a letter in lower case, a digit, a punctuation
// mark, the keypad's digits and operators, a blank for the space bar); none for a key that types no visible
// character (arrows, function keys, Return, Escape, modifiers) or a code no key has.
std::optional<std::string> asciiCapableLayoutCharacter(std::int64_t keyCode);

}  // namespace vell
