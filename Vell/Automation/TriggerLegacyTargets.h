#pragma once

#include "Vell/Automation/MenuBarItemTrigger.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// Targets stored in an older form, brought to the current one: the battery's "battery-item" becomes its tag
// identifier, and a target without base identifier gets the one its identifier implies. Every other field is
// kept.
std::vector<MenuBarItemTrigger> repairingLegacyTargets(std::vector<MenuBarItemTrigger> triggers);

// The base identifier a stored identifier implies: itself when it has a colon that is not its last character
// and ends in no instance index; none otherwise.
std::optional<std::string> legacyBaseIdentifier(std::string_view identifier);

}  // namespace vell
