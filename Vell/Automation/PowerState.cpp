/*
 * Derives one power state from loosely typed source descriptions. One source is chosen first;
 * percentage and charging come from it alone, while the AC answer can fall back on the whole list.
 * A missing key or a value that does not convert reads as none and does not fail the reading.
 */
#include "Vell/Automation/PowerState.h"

#include "Platform/Defaults/PlistValueConversion.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vell {

namespace {

constexpr std::string_view kTypeKey = "Type";
constexpr std::string_view kInternalBatteryType = "InternalBattery";
constexpr std::string_view kCurrentCapacityKey = "Current Capacity";
constexpr std::string_view kMaxCapacityKey = "Max Capacity";
constexpr std::string_view kPowerSourceStateKey = "Power Source State";
constexpr std::string_view kACPowerState = "AC Power";
constexpr std::string_view kIsChargingKey = "Is Charging";

template <class T>
std::optional<T> powerSourceValue(const PlistDictionary& description, std::string_view key,
                                  std::optional<T> (*as)(const PlistValue&)) {
    const auto found = description.find(key);
    return found == description.end() ? std::nullopt : as(found->second);
}

std::optional<std::string> textOf(const PlistDictionary& description, std::string_view key) {
    return powerSourceValue<std::string>(description, key, asString);
}

std::optional<double> numberOf(const PlistDictionary& description, std::string_view key) {
    return powerSourceValue<double>(description, key, asReal);
}

// Points into the given vector, so it holds only while that vector is unchanged. An internal
// battery wins wherever it stands in the list, even without a usable capacity; the percentage is
// then none, with no second choice tried.
const PlistDictionary* chosenPowerSource(const std::vector<PlistDictionary>& descriptions) {
    const auto internalBattery = std::ranges::find_if(descriptions, [](const PlistDictionary& description) {
        return textOf(description, kTypeKey) == kInternalBatteryType;
    });
    if (internalBattery != descriptions.end()) return &*internalBattery;
    const auto withCapacity = std::ranges::find_if(descriptions, [](const PlistDictionary& description) {
        const auto maximum = numberOf(description, kMaxCapacityKey);
        return maximum && *maximum > 0;
    });
    return withCapacity != descriptions.end() ? &*withCapacity : nullptr;
}

// The chosen source's own state decides when it can be read. Otherwise one source on AC is enough,
// and an empty list counts as AC, while a list in which no source says so does not.
bool runsOnACPower(const PlistDictionary* chosen, const std::vector<PlistDictionary>& descriptions) {
    if (chosen) {
        if (const auto state = textOf(*chosen, kPowerSourceStateKey)) return *state == kACPowerState;
    }
    return descriptions.empty() || std::ranges::any_of(descriptions, [](const PlistDictionary& description) {
               return textOf(description, kPowerSourceStateKey) == kACPowerState;
           });
}

}  // namespace

PowerState PowerState::fromSourceDescriptions(const std::vector<PlistDictionary>& descriptions) {
    const PlistDictionary* chosen = chosenPowerSource(descriptions);
    return {
        .batteryPercentage = chosen ? batteryPercentageIn(*chosen) : std::nullopt,
        .isOnACPower = runsOnACPower(chosen, descriptions),
        .isCharging = chosen && powerSourceValue<bool>(*chosen, kIsChargingKey, asBool).value_or(false),
    };
}

std::optional<double> PowerState::batteryPercentageIn(const PlistDictionary& description) {
    const auto maximum = numberOf(description, kMaxCapacityKey);
    const auto current = numberOf(description, kCurrentCapacityKey);
    // Written as a negated comparison so that a maximum that is not a number is refused too.
    if (!maximum || !current || !(*maximum > 0)) return std::nullopt;
    const double percentage = *current / *maximum * 100;
    // A current capacity that is not a number would pass through the minimum below and make the
    // state unequal to itself, so each refresh would look like a change.
    if (std::isnan(percentage) || percentage < 0) return 0.0;
    // 50 of 80 gives 62.5, and 105 of 100 is cut to 100.
    return std::min(percentage, 100.0);
}

}  // namespace vell
