#pragma once

#include "Platform/System/ThermalState.h"

#include <array>
#include <optional>
#include <string_view>

namespace vell::sim {

// The thermal states as the protocol, scenarios and vell-sim write them, in the order of their numbers.
inline constexpr std::array<std::string_view, 4> kThermalStateNames = {"nominal", "fair", "serious", "critical"};

inline std::string_view thermalStateName(ThermalState state) { return kThermalStateNames[static_cast<int>(state)]; }

// None for a name that is none of them.
inline std::optional<ThermalState> thermalStateNamed(std::string_view name) {
    for (std::size_t index = 0; index < kThermalStateNames.size(); ++index) {
        if (kThermalStateNames[index] == name) return static_cast<ThermalState>(index);
    }
    return std::nullopt;
}

}  // namespace vell::sim
