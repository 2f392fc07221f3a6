#pragma once

#include "Shared/WindowServer/UUID.h"
#include "Vell/Automation/MenuBarItemTrigger.h"
#include "Vell/Automation/TriggerConditionKind.h"
#include "Vell/UI/Triggers/TriggerOptions.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

class TriggerFeatureFlagsManager;

// What the trigger features let the triggers pane offer, and which triggers fight over an item. Each is worked
// out once per rendering of the list and shared by its rows.

// The feature a kind needs; none for the five battery and power kinds.
std::optional<TriggerFeature> requiredFeature(TriggerConditionKind kind);
// The kinds whose feature is on, in menu order.
std::vector<TriggerConditionKind> enabledConditionKinds(const TriggerFeatureFlagsManager& flags);
// The enabled triggers that share an item with another enabled trigger. A target counts under the option it
// names, else under the one option of its base identifier, else under its stored identifier; a trigger naming
// one item twice does not conflict with itself.
std::set<UUID> conflictingTriggerIDs(const std::vector<MenuBarItemTrigger>& triggers,
                                     const std::vector<TriggerItemOption>& itemOptions);

}  // namespace vell
