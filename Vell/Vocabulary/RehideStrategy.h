#pragma once

#include "Platform/Defaults/PlistValueConversion.h"
#include "Vell/Foundation/SettingInitialValues.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vell {

// When a shown section hides again by itself; stored by its raw value.
enum class RehideStrategy : std::int64_t { smart = 0, timed = 1, focusedApp = 2 };

constexpr std::optional<RehideStrategy> rehideStrategy(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<RehideStrategy>(rawValue);
}

// What the settings start from while nothing is stored (SettingInitialValues.h).
inline RehideStrategy initialRehideStrategy() {
    return rehideStrategy(*asInteger(*Defaults::initialValue(Defaults::Key::rehideStrategy))).value();
}

// The strategy a settings URL names: by case name or raw value, exactly ("focused_app" too).
constexpr std::optional<RehideStrategy> rehideStrategyFromURI(std::string_view uriValue) {
    if (uriValue == "smart" || uriValue == "0") return RehideStrategy::smart;
    if (uriValue == "timed" || uriValue == "1") return RehideStrategy::timed;
    if (uriValue == "focusedApp" || uriValue == "focused_app" || uriValue == "2") return RehideStrategy::focusedApp;
    return std::nullopt;
}

// The case's name, as the settings URL scheme writes it.
constexpr std::string_view caseName(RehideStrategy strategy) {
    switch (strategy) {
        case RehideStrategy::smart: return "smart";
        case RehideStrategy::timed: return "timed";
        case RehideStrategy::focusedApp: return "focusedApp";
    }
    return "smart";
}

}  // namespace vell
