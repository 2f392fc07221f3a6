/*
 * Maps energy matches to and from stored text, and lists the editor's choices.
 */
#include "Vell/Automation/EnergyModeMatch.h"

#include "Vell/Foundation/RawValueCase.h"

namespace vell {

namespace {
// Indexed by the enumerator's value, so the order must follow the enum's: automatic has the value
// 2 and gives "automatic".
constexpr std::array<std::string_view, 4> kEnergyModeMatchRawValues = {"low", "notLow", "automatic", "high"};
}

std::string_view rawValue(EnergyModeMatch match) {
    return kEnergyModeMatchRawValues[static_cast<std::size_t>(match)];
}

std::optional<EnergyModeMatch> energyModeMatch(std::string_view text) { return caseWithRawText(kAllEnergyModeMatches, text); }

std::vector<EnergyModeMatch> pickerOptions(bool includeHigh) {
    std::vector<EnergyModeMatch> options = {EnergyModeMatch::low, EnergyModeMatch::notLow, EnergyModeMatch::automatic};
    if (includeHigh) options.push_back(EnergyModeMatch::high);
    return options;
}

}  // namespace vell
