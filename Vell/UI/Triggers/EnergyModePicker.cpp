/*
 * Turns energy-mode matches into labelled entries and builds a picker from them, using the match
 * stored at that moment.
 */
#include "Vell/UI/Triggers/EnergyModePicker.h"

#include "Vell/UI/Kit/LocalizedText.h"

#include <algorithm>

namespace vell {

std::string_view pickerLabel(EnergyModeMatch match) {
    switch (match) {
        case EnergyModeMatch::low: return "Low Power";
        case EnergyModeMatch::notLow: return "Not Low Power";
        case EnergyModeMatch::automatic: return "Automatic";
        case EnergyModeMatch::high: return "High Power";
    }
    return {};
}

std::vector<ZelPickerOption<EnergyModeMatch>> energyModeEntries(EnergyModeMatch current, bool supportsHighPower) {
    std::vector<EnergyModeMatch> matches = pickerOptions(supportsHighPower);
    // With `high` stored and not on offer, the search fails and `high` is appended; otherwise the
    // picker would have no entry for its own value.
    if (std::ranges::find(matches, current) == matches.end()) matches.push_back(current);
    std::vector<ZelPickerOption<EnergyModeMatch>> entries;
    for (const EnergyModeMatch match : matches) entries.push_back({std::string(pickerLabel(match)), {}, match});
    return entries;
}

ZelPicker* makeEnergyModePicker(ViewBinding<EnergyModeMatch> match, bool supportsHighPower) {
    // Must come before the next statement, which moves `match` away and leaves its getter
    // unusable.
    std::vector<ZelPickerOption<EnergyModeMatch>> entries = energyModeEntries(match.get(), supportsHighPower);
    auto* picker = ZelPicker::make<EnergyModeMatch>(localizedText("Mode"), std::move(match), std::move(entries));
    picker->setObjectName("energyModePicker");
    return picker;
}

}  // namespace vell
