#pragma once

#include "Platform/System/ThermalState.h"
#include "Vell/Automation/EnergyMode.h"
#include "Vell/Automation/MountedVolume.h"
#include "Vell/Automation/PowerState.h"
#include "Vell/Automation/ScriptOutcome.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

namespace vell {

// The snapshot of the system conditions that triggers are evaluated against. A plain value: copied freely, never
// stored nor encoded. Made without arguments it holds what the monitor publishes before its first observation.
struct SystemState {
    PowerState power;
    std::optional<std::string> frontmostAppBundleID;
    std::set<std::string> runningAppBundleIDs;
    bool isNetworkConnected = true;
    bool isVPNActive = false;
    std::optional<std::string> wifiSSID;
    std::set<std::string> connectedBluetoothDeviceNames;
    std::optional<std::string> audioOutputDeviceName;
    std::int64_t screenCount = 1;
    // At least one screen's display is not the built-in one.
    bool externalDisplayConnected = false;
    // At least one of `mountedVolumes` is not a network volume.
    bool externalDriveConnected = false;
    std::unordered_set<MountedVolume> mountedVolumes;
    bool isFocusActive = false;
    std::optional<std::string> activeFocusModeName;
    // Of the last known location, in degrees.
    std::optional<double> currentLatitude;
    std::optional<double> currentLongitude;
    EnergyMode energyMode = EnergyMode::automatic;
    ThermalState thermalState = ThermalState::nominal;
    bool isCameraInUse = false;
    bool isMicrophoneInUse = false;
    // The latest outcome of each trigger script, by the script's path.
    std::map<std::string, ScriptOutcome> scriptOutcomes;
    // The latest 8x8 average and exact image hashes of each watched item, by the item's identifier text.
    std::map<std::string, std::uint64_t> imageHashes;
    std::map<std::string, std::uint64_t> exactImageHashes;
    // Identifier texts of the items detected as seeking attention.
    std::set<std::string> itemsSeekingAttention;

    // Field by field, in order, stopping at the first difference; sets and maps by content. The battery
    // percentage and the coordinates compare as numbers, so one that is not a number equals nothing.
    bool operator==(const SystemState&) const = default;
};

}  // namespace vell
