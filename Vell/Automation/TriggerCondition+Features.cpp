/*
 * Looks up the feature a condition depends on by using the variant index of its payload as a
 * position in a constant table. The table has to follow the order of the Payload alternatives. An
 * alternative inserted in the middle without its own entry shifts the later ones, and an entry
 * left off the end reads as no feature needed.
 */
#include "Vell/Automation/TriggerCondition.h"

namespace vell {

namespace {

using Feature = TriggerFeature;

// Indexed by condition case; none for the battery and power cases, which are always allowed.
const std::array<std::optional<Feature>, std::variant_size_v<TriggerCondition::Payload>> kFeatureOfCase = {
    std::nullopt,           std::nullopt,           std::nullopt,           std::nullopt,
    std::nullopt,           Feature::frontmostApp,  Feature::appRunning,    Feature::network,
    Feature::vpn,           Feature::wifiSSID,      Feature::bluetooth,     Feature::audioOutput,
    Feature::display,       Feature::externalDrive, Feature::externalDrive, Feature::externalDrive,
    Feature::externalDrive, Feature::externalDrive, Feature::schedule,      Feature::schedule,
    Feature::focusMode,     Feature::focusMode,     Feature::location,      Feature::energyMode,
    Feature::energyMode,    Feature::thermalPressure, Feature::recordingDevices, Feature::recordingDevices,
    Feature::scriptResult,  Feature::imageComparison, Feature::attentionSeeking};

}  // namespace

std::optional<TriggerFeature> TriggerCondition::requiredFeature() const { return kFeatureOfCase[payload.index()]; }

}  // namespace vell
