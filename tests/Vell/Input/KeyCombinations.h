#pragma once

#include "Vell/Input/KeyCombination.h"

#include <cstdint>

namespace vell {

// The combinations the hotkey tests press: Command-Space and Control-Option-H.
inline constexpr std::uint32_t kSpace = 49;
inline const KeyCombination kCommandSpace{{kSpace}, Modifiers::command};
inline const KeyCombination kControlOptionH{{4}, Modifiers::control | Modifiers::option};

}  // namespace vell
