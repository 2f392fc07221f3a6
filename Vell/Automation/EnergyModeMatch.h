#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace vell {

// Which energy state a condition waits for: Low Power Mode on, Low Power Mode off, Automatic, High Power. Its raw
// text is its stored form.
enum class EnergyModeMatch { low, notLow, automatic, high };

inline constexpr std::array<EnergyModeMatch, 4> kAllEnergyModeMatches = {
    EnergyModeMatch::low, EnergyModeMatch::notLow, EnergyModeMatch::automatic, EnergyModeMatch::high};

std::string_view rawValue(EnergyModeMatch match);
// The match whose raw text is exactly `text`; none for any other.
std::optional<EnergyModeMatch> energyModeMatch(std::string_view text);

// The choices the condition editor offers, in order; High Power only on a Mac that has that mode.
std::vector<EnergyModeMatch> pickerOptions(bool includeHigh);

}  // namespace vell
