#pragma once

#include "Vell/Foundation/DefaultsKey.h"

#include <optional>

namespace vell::Defaults {

// The value a switch of the settings models has while nothing is stored under its key, for the switches the
// settings URL scheme may set and toggle: the models start from it, and a toggle of a key never stored flips it.
// None for any other key.
std::optional<bool> initialSwitchValue(Key key);

}  // namespace vell::Defaults
