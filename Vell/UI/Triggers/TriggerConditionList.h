#pragma once

#include "Vell/Automation/MenuBarItemTrigger.h"
#include "Vell/Automation/TriggerConditionKind.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Kit/ZelPicker.h"

#include <cstddef>
#include <vector>

namespace vell {

// A trigger row's conditions as its controls edit them: the additional conditions by position, so a row that
// outlives a removal reads a placeholder and writes nothing, and the combinator over them.

// "Match": "All of", "None of", with "Any of" between them once there are additional conditions; the stored
// combinator last when it is not offered. Offering never changes the combinator itself.
std::vector<ZelPickerOption<TriggerCombinator>> combinatorEntries(const MenuBarItemTrigger& trigger);
// "Match" shows while the compound conditions are on or the combinator is not "all".
bool showsCombinator(const MenuBarItemTrigger& trigger, bool compoundEnabled);
// The additional conditions show while the compound conditions are on or the trigger has some.
bool showsAdditionalConditions(const MenuBarItemTrigger& trigger, bool compoundEnabled);

// The additional condition at the position: written in place, nothing past the end; read there as "Connected to
// power".
ViewBinding<TriggerCondition> additionalConditionBinding(const ViewBinding<MenuBarItemTrigger>& trigger,
                                                         std::size_t position);
// Those after it move up one place; nothing past the end.
void removeAdditionalCondition(const ViewBinding<MenuBarItemTrigger>& trigger, std::size_t position);
// The first offered kind's initial condition (the battery below 20 % with none offered), appended.
void appendAdditionalCondition(const ViewBinding<MenuBarItemTrigger>& trigger,
                               const std::vector<TriggerConditionKind>& enabledKinds);

}  // namespace vell
