#pragma once

#include "Vell/Automation/EnergyModeMatch.h"
#include "Vell/Foundation/ViewBinding.h"
#include "Vell/UI/Kit/ZelPicker.h"

#include <string_view>
#include <vector>

namespace vell {

// "Low Power", "Not Low Power", "Automatic", "High Power", shown as they stand.
std::string_view pickerLabel(EnergyModeMatch match);
// The matches offered, High Power only where the Mac has it, and a stored match that is not offered last.
std::vector<ZelPickerOption<EnergyModeMatch>> energyModeEntries(EnergyModeMatch current, bool supportsHighPower);

// The energy-mode condition's "Mode" picker over `match`. Main thread only.
ZelPicker* makeEnergyModePicker(ViewBinding<EnergyModeMatch> match, bool supportsHighPower);

}  // namespace vell
