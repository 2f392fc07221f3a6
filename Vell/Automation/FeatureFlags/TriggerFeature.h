#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vell {

// The sources of trigger conditions and the options of the trigger editor that the person switches on one by
// one. A feature is known by its raw text, which is what is stored; the energy mode's is "lowPowerMode".
enum class TriggerFeature {
    frontmostApp,
    appRunning,
    network,
    vpn,
    wifiSSID,
    bluetooth,
    audioOutput,
    display,
    externalDrive,
    schedule,
    focusMode,
    location,
    energyMode,
    thermalPressure,
    recordingDevices,
    scriptResult,
    imageComparison,
    attentionSeeking,
    compoundConditions,
    advancedOptions,
    invertAction,
};

// Every feature, in the order the settings list them.
inline constexpr std::array<TriggerFeature, 21> kAllTriggerFeatures = {
    TriggerFeature::frontmostApp,     TriggerFeature::appRunning,         TriggerFeature::network,
    TriggerFeature::vpn,              TriggerFeature::wifiSSID,           TriggerFeature::bluetooth,
    TriggerFeature::audioOutput,      TriggerFeature::display,            TriggerFeature::externalDrive,
    TriggerFeature::schedule,         TriggerFeature::focusMode,          TriggerFeature::location,
    TriggerFeature::energyMode,       TriggerFeature::thermalPressure,    TriggerFeature::recordingDevices,
    TriggerFeature::scriptResult,     TriggerFeature::imageComparison,    TriggerFeature::attentionSeeking,
    TriggerFeature::compoundConditions, TriggerFeature::advancedOptions,  TriggerFeature::invertAction,
};

std::string_view rawValue(TriggerFeature feature);
// How lists tell features apart: the raw text.
std::string_view id(TriggerFeature feature);
// The feature whose raw text is exactly `text`; none for any other text.
std::optional<TriggerFeature> triggerFeature(std::string_view text);

// The switch's name and the line under it in the settings.
std::string_view title(TriggerFeature feature);
std::string_view summary(TriggerFeature feature);

}  // namespace vell
