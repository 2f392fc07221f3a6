#pragma once

#include "Vell/Automation/ThermalLevel.h"
#include "Vell/Automation/TriggerConditionKind.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Triggers/TriggerOptions.h"

#include <string>
#include <vector>

namespace vell {

// The entries of the condition editors' menus, each tagged with the value it stands for. A stored value that is
// no longer offered stays selectable.

// "Condition": the offered kinds in order, the current kind last when it is not among them, by their titles.
std::vector<ZelPickerOption<TriggerConditionKind>> conditionKindEntries(TriggerConditionKind current,
                                                                        const std::vector<TriggerConditionKind>& kinds);

// "Application": "Choose an app…" for no application, the identifier and " (not running)" for one that is not
// among the running applications, then those by name.
std::vector<ZelPickerOption<std::string>> applicationEntries(const std::string& bundleID,
                                                             const std::vector<TriggerAppOption>& appOptions);

// "Radius": the radius options labelled by their whole metres and " m".
std::vector<ZelPickerOption<double>> radiusEntries(double current);

// "Threshold": "Fair or higher", "Serious or higher", "Critical".
std::vector<ZelPickerOption<ThermalLevel>> thermalEntries();

}  // namespace vell
