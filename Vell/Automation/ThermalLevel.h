#pragma once

#include <array>
#include <optional>

namespace vell {

// A thermal pressure level a condition waits for, numbered as the system's thermal state; the number is also its
// stored form.
enum class ThermalLevel { fair = 1, serious = 2, critical = 3 };

inline constexpr std::array<ThermalLevel, 3> kAllThermalLevels = {ThermalLevel::fair, ThermalLevel::serious,
                                                                  ThermalLevel::critical};

constexpr int rawValue(ThermalLevel level) { return static_cast<int>(level); }

// None for any number but 1, 2 and 3.
constexpr std::optional<ThermalLevel> thermalLevel(long long number) {
    if (number < 1 || number > 3) return std::nullopt;
    return static_cast<ThermalLevel>(number);
}

}  // namespace vell
