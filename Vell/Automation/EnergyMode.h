#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace vell {

// The Mac's energy mode. Its raw text is also its identifier.
enum class EnergyMode { low, automatic, high };

namespace detail {
inline constexpr std::array<std::string_view, 3> kEnergyModeRawValues = {"low", "automatic", "high"};
}

// Every mode, in order.
inline constexpr std::array<EnergyMode, 3> kAllEnergyModes = {EnergyMode::low, EnergyMode::automatic,
                                                              EnergyMode::high};

constexpr std::string_view rawValue(EnergyMode mode) {
    return detail::kEnergyModeRawValues[static_cast<std::size_t>(mode)];
}

// The mode whose raw text is exactly `text`; none for any other text.
constexpr std::optional<EnergyMode> energyMode(std::string_view text) {
    for (std::size_t index = 0; index < detail::kEnergyModeRawValues.size(); ++index) {
        if (detail::kEnergyModeRawValues[index] == text) return static_cast<EnergyMode>(index);
    }
    return std::nullopt;
}

// Coded as the raw text; decoding any other value throws nlohmann::json::type_error (EnergyMode.cpp).
void to_json(nlohmann::json& json, EnergyMode mode);
void from_json(const nlohmann::json& json, EnergyMode& mode);

}  // namespace vell
