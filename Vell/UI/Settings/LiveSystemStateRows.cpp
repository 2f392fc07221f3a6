/*
 * Turns one reading into label and value pairs, taking everything from its argument and keeping no
 * state. liveSystemStateRows sets the order of the rows and leaves most of the wording to the
 * helpers above it, which also choose the text for a missing value. Rows tied to a trigger source
 * pass through one gate, which swaps their value for a fixed hint while the source is off.
 */
#include "Vell/UI/Settings/LiveSystemStateRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vell {

namespace {

constexpr char kAbsent[] = "\u2014";
constexpr char kGated[] = "Enable flag to read";

std::string yesNo(bool value) { return value ? "Yes" : "No"; }

// Only a missing value becomes the dash; an empty string is shown as it is.
std::string orAbsent(const std::optional<std::string>& value) { return value ? *value : kAbsent; }

// Takes its own copy to sort. The order is by character code, capitals first: "disk" and "USB"
// give "USB, disk", and an empty list gives the dash.
std::string sortedList(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined.empty() ? kAbsent : joined;
}

std::string batteryText(const std::optional<double>& percentage) {
    if (!percentage) return "No battery";
    // The value is taken as a percentage already and rounded to the nearest whole, so 79.6 reads
    // "80%".
    return std::to_string(static_cast<long long>(std::round(*percentage))) + "%";
}

std::string energyModeText(EnergyMode mode, bool supportsHighPowerMode) {
    // Any mode other than low or high reads "Automatic"; the note below can follow any of the
    // three.
    std::string text = mode == EnergyMode::low ? "Low Power" : mode == EnergyMode::high ? "High Power" : "Automatic";
    if (!supportsHighPowerMode) text += " (no High Power Mode on this Mac)";
    return text;
}

std::string thermalText(ThermalState state) {
    switch (state) {
    case ThermalState::nominal:
        return "Nominal";
    case ThermalState::fair:
        return "Fair";
    case ThermalState::serious:
        return "Serious";
    case ThermalState::critical:
        return "Critical";
    }
    // Reached only by a value outside the four named states.
    return "Unknown";
}

// No message means the permission does not explain the missing value, and the caller then gives
// its own reason.
std::optional<std::string> locationPermissionMessage(LocationAuthorizationStatus status) {
    switch (status) {
    case LocationAuthorizationStatus::restricted:
    case LocationAuthorizationStatus::denied:
        return "Location denied \u2014 enable in System Settings \u25B8 Privacy & Security \u25B8 Location Services";
    case LocationAuthorizationStatus::notDetermined:
        return "Awaiting Location permission\u2026";
    case LocationAuthorizationStatus::authorized:
        return std::nullopt;
    }
    return std::nullopt;
}

std::string wifiText(const LiveSystemStateReading& reading) {
    // A known name wins whatever the permission says, and an empty one counts as missing. With the
    // permission granted and no name, the text is "No Wi-Fi network (or Wi-Fi off)".
    if (reading.state.wifiSSID && !reading.state.wifiSSID->empty()) return *reading.state.wifiSSID;
    return locationPermissionMessage(reading.locationPermission).value_or("No Wi-Fi network (or Wi-Fi off)");
}

std::string locationText(const LiveSystemStateReading& reading) {
    if (const auto& fix = reading.currentLocation) {
        char text[64];
        // Four decimals each: 52.520008 and 13.404954 read "52.5200, 13.4050". Coordinates in
        // degrees need at most 19 characters, and snprintf keeps to the buffer in any case.
        std::snprintf(text, sizeof text, "%.4f, %.4f", fix->latitude, fix->longitude);
        return text;
    }
    return locationPermissionMessage(reading.locationPermission).value_or("Locating\u2026");
}

}  // namespace

std::vector<LiveSystemStateRow> liveSystemStateRows(const LiveSystemStateReading& reading) {
    const SystemState& state = reading.state;
    // The value's text is built before the gate is asked, so the helpers run even for a source
    // that is off. The raw value must match the enabled set's spelling exactly, or the row keeps
    // showing the hint. Camera and microphone share one source.
    const auto gated = [&](const char* rawValue, std::string value) {
        return reading.enabledRawValues.contains(rawValue) ? std::move(value) : std::string(kGated);
    };
    std::vector<std::string> volumeNames;
    // Only the names are shown, gathered here in the form sortedList takes.
    for (const MountedVolume& volume : state.mountedVolumes) volumeNames.push_back(volume.name);
    return {
        {"Battery", batteryText(state.power.batteryPercentage)},
        {"Power source", state.power.isOnACPower ? "AC power" : "Battery"},
        {"Charging", yesNo(state.power.isCharging)},
        {"Frontmost app", orAbsent(state.frontmostAppBundleID)},
        {"Running apps", std::to_string(state.runningAppBundleIDs.size())},
        {"Network", state.isNetworkConnected ? "Connected" : "Offline"},
        {"VPN", state.isVPNActive ? "Active" : "Inactive"},
        {"Wi-Fi SSID", gated("wifiSSID", wifiText(reading))},
        {"Bluetooth", gated("bluetooth", sortedList({state.connectedBluetoothDeviceNames.begin(),
                                                     state.connectedBluetoothDeviceNames.end()}))},
        {"Audio output", orAbsent(state.audioOutputDeviceName)},
        {"Energy Mode", energyModeText(state.energyMode, reading.supportsHighPowerMode)},
        {"Thermal state", thermalText(state.thermalState)},
        {"Camera in use", gated("recordingDevices", yesNo(state.isCameraInUse))},
        {"Microphone in use", gated("recordingDevices", yesNo(state.isMicrophoneInUse))},
        {"Displays", std::to_string(state.screenCount) + (state.externalDisplayConnected ? " (external connected)" : "")},
        {"External drive", state.externalDriveConnected ? "Mounted" : "Not mounted"},
        {"Mounted volumes", sortedList(std::move(volumeNames))},
        {"Focus active", yesNo(state.isFocusActive)},
        {"Focus Filter profile", orAbsent(state.activeFocusModeName)},
        {"Location", gated("location", locationText(reading))},
    };
}

}  // namespace vell
