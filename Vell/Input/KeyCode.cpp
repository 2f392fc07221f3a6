/*
 * Looks up a key's character, checking the range first because the cast would turn 65536 into key
 * 0.
 */
#include "Vell/Input/KeyCode.h"

#include "Platform/Events/Keyboard.h"

#include <limits>
#include <utility>

namespace vell {

std::string KeyCode::character(Keyboard& keyboard) const {
    if (!std::in_range<std::uint16_t>(rawValue)) return "";
    return keyboard.asciiCapableLayoutCharacter(static_cast<std::uint16_t>(rawValue)).value_or("");
}

}  // namespace vell
