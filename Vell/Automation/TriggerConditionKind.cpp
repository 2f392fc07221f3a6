/*
 * Answers every question about a condition kind from one constant table: its raw text, its menu
 * title and the input the editor shows. A kind's enum value is its row number, so the rows must
 * stand in the order of the enum, whose values run from 0 without gaps. The way back from raw text
 * goes through the list of all kinds, which is generated from the same numbers.
 */
#include "Vell/Automation/TriggerConditionKind.h"

#include "Vell/Foundation/RawValueCase.h"

#include <utility>

namespace vell {

namespace {

using Input = ConditionValuePrompt::Input;

// The views point to string literals, which last as long as the program, so rawValue and title can
// hand them out uncopied. A row left out at the end of the table would still compile and read as
// empty texts.
struct KindFacts {
    std::string_view rawValue;
    std::string_view title;
    Input input;
    // Filled in exactly for the rows whose input is text.
    std::string_view placeholder;
};

// Indexed by kind.
constexpr std::array<KindFacts, kTriggerConditionKindCount> kKindFacts = {{
    {"batteryBelow", "Battery is below", Input::percentage, {}},
    {"batteryAtOrAbove", "Battery is at or above", Input::percentage, {}},
    {"onACPower", "Connected to power", Input::none, {}},
    {"onBatteryPower", "Running on battery", Input::none, {}},
    {"charging", "Battery is charging", Input::none, {}},
    {"frontmostApp", "App is frontmost", Input::application, {}},
    {"appRunning", "App is running", Input::application, {}},
    {"networkConnected", "Network is connected", Input::none, {}},
    {"vpnActive", "VPN is active", Input::none, {}},
    {"wifiSSID", "Connected to Wi-Fi network", Input::text, "Network name"},
    {"bluetoothConnected", "Bluetooth device is connected", Input::bluetoothDevice, {}},
    {"audioOutput", "Audio output device", Input::text, "Device name contains"},
    {"externalDisplay", "External display is connected", Input::none, {}},
    {"externalDrive", "External drive is connected", Input::none, {}},
    {"externalVolumeNamed", "External drive is named", Input::text, "Drive name"},
    {"removableDrive", "Removable drive is connected", Input::none, {}},
    {"networkVolume", "Network volume is mounted", Input::none, {}},
    {"externalVolumeUUID", "External volume ID is", Input::text, "Volume UUID"},
    {"schedule", "During time window", Input::timeWindow, {}},
    {"focusActive", "Any Focus is active", Input::none, {}},
    {"focusModeNamed", "Focus Filter profile is", Input::text, "Vell profile name (e.g. Work Layout)"},
    {"nearLocation", "Near a location", Input::location, {}},
    {"energyMode", "Energy Mode is", Input::energyMode, {}},
    {"thermalPressure", "Thermal pressure", Input::thermalLevel, {}},
    {"cameraInUse", "Camera is in use", Input::none, {}},
    {"microphoneInUse", "Microphone is in use", Input::none, {}},
    {"scriptResult", "Script result", Input::script, {}},
    {"imageChanged", "Menu bar icon changed", Input::imageReference, {}},
    {"itemSeekingAttention", "Menu bar icon is asking for attention", Input::attentionItem, {}},
}};

// The kind charging has the value 4 and so gets the fifth row. No bound is checked: the kind must
// be one of the declared ones.
const KindFacts& factsOf(TriggerConditionKind kind) { return kKindFacts[static_cast<std::size_t>(kind)]; }

// Turns the numbers 0 to 28 into kinds, so kTriggerConditionKindCount must grow with the enum or
// the last kinds drop out of the list.
template <std::size_t... Index>
constexpr std::array<TriggerConditionKind, sizeof...(Index)> kindsInOrder(std::index_sequence<Index...>) {
    return {static_cast<TriggerConditionKind>(Index)...};
}

}  // namespace

const std::array<TriggerConditionKind, kTriggerConditionKindCount>& allTriggerConditionKinds() {
    static constexpr auto kAll = kindsInOrder(std::make_index_sequence<kTriggerConditionKindCount>{});
    return kAll;
}

std::string_view rawValue(TriggerConditionKind kind) { return factsOf(kind).rawValue; }

std::optional<TriggerConditionKind> triggerConditionKind(std::string_view text) {
    return caseWithRawText(allTriggerConditionKinds(), text);
}

std::string_view title(TriggerConditionKind kind) { return factsOf(kind).title; }

ConditionValuePrompt valuePrompt(TriggerConditionKind kind) {
    const KindFacts& facts = factsOf(kind);
    return {facts.input, std::string(facts.placeholder)};
}

}  // namespace vell
