/*
 * Gives each trigger feature its stored text, title and summary from one constant table. The
 * accessors index the table by the enumerator's value, which ties the order of the rows to the
 * enum, while the way back from text goes over kAllTriggerFeatures. The rows hold string literals,
 * so the returned views stay valid for the whole run of the program.
 */
#include "Vell/Automation/FeatureFlags/TriggerFeature.h"

#include "Vell/Foundation/RawValueCase.h"

#include <cstddef>

namespace vell {

namespace {

// One row of the table. The raw value is what gets stored, so changing it would cut off settings
// already saved under the old text; the title and summary are for display only.
struct TriggerFeatureTexts {
    std::string_view rawValue;
    std::string_view title;
    std::string_view summary;
};

// In the order of the cases.
constexpr std::array<TriggerFeatureTexts, kAllTriggerFeatures.size()> kTriggerFeatureTexts = {{
    {"frontmostApp", "Frontmost app", "Reveal an item only while a chosen app is frontmost."},
    {"appRunning", "App running", "Reveal an item while a chosen app is running."},
    {"network", "Network connectivity", "Reveal an item based on network connectivity."},
    {"vpn", "VPN active", "Reveal an item while a VPN tunnel is active."},
    {"wifiSSID", "Wi-Fi network (SSID)", "Reveal an item while connected to a specific Wi-Fi network."},
    {"bluetooth", "Bluetooth device", "Reveal an item while a Bluetooth device is connected."},
    {"audioOutput", "Audio output device", "Reveal an item based on the current audio output device."},
    {"display", "External display", "Reveal an item while an external display is connected."},
    {"externalDrive", "External drive", "Reveal an item while an external drive is mounted."},
    {"schedule", "Time schedule", "Reveal an item during a time-of-day window."},
    {"focusMode", "Focus / Do Not Disturb", "Reveal an item while a macOS Focus is active."},
    {"location", "Location", "Reveal an item while you're near a saved place (uses Location)."},
    {"lowPowerMode", "Energy Mode",
     "Reveal an item based on the active Energy Mode (Low Power, Automatic, High Power)."},
    {"thermalPressure", "Thermal pressure", "Reveal an item when the system is under thermal pressure."},
    {"recordingDevices", "Camera / microphone in use", "Reveal an item while the camera or microphone is in use."},
    {"scriptResult", "Script result",
     "Reveal an item based on a script's exit code or output (runs your script periodically)."},
    {"imageComparison", "Menu bar icon changed",
     "Reveal an item when a watched menu bar icon changes from a captured reference (uses screen capture)."},
    {"attentionSeeking", "Menu bar icon asking for attention",
     "Reveal an item when its icon starts blinking, told apart from a clock or a battery percentage by whether it "
     "keeps returning to a state it already showed (uses screen capture)."},
    {"compoundConditions", "Combine conditions (AND / OR)", "Let a trigger combine several conditions with AND / OR."},
    {"advancedOptions", "Advanced per-trigger options",
     "Show per-trigger options: a notification when it reveals and a custom delay."},
    {"invertAction", "Invert action (hide when met)",
     "Allow triggers to hide (instead of reveal) when the condition is met."},
}};

// Takes the row at the enumerator's position: energyMode has the value 12 and lands on the
// thirteenth row, whose raw value is "lowPowerMode". A new case needs its row at the same
// position. The table takes its size from kAllTriggerFeatures, so a row left out would still
// compile, shifting the later ones and leaving an empty row at the end.
const TriggerFeatureTexts& triggerFeatureTexts(TriggerFeature feature) {
    return kTriggerFeatureTexts[static_cast<std::size_t>(feature)];
}

}  // namespace

// Equal to the enumerator's name for every case but energyMode.
std::string_view rawValue(TriggerFeature feature) { return triggerFeatureTexts(feature).rawValue; }

std::string_view id(TriggerFeature feature) { return rawValue(feature); }

// Works on raw texts, not on enumerator names: "lowPowerMode" gives energyMode, while the text
// "energyMode" is in no row and gives none.
std::optional<TriggerFeature> triggerFeature(std::string_view text) {
    return caseWithRawText(kAllTriggerFeatures, text);
}

std::string_view title(TriggerFeature feature) { return triggerFeatureTexts(feature).title; }

std::string_view summary(TriggerFeature feature) { return triggerFeatureTexts(feature).summary; }

}  // namespace vell
