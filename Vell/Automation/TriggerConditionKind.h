#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// The kinds of condition the trigger editor offers, in the order of its menu. Every condition case has its own
// kind but two: a weekly schedule is of kind `schedule`, Low Power Mode of kind `energyMode`. The raw text of a
// kind is its case name.
enum class TriggerConditionKind {
    batteryBelow,
    batteryAtOrAbove,
    onACPower,
    onBatteryPower,
    charging,
    frontmostApp,
    appRunning,
    networkConnected,
    vpnActive,
    wifiSSID,
    bluetoothConnected,
    audioOutput,
    externalDisplay,
    externalDrive,
    externalVolumeNamed,
    removableDrive,
    networkVolume,
    externalVolumeUUID,
    schedule,
    focusActive,
    focusModeNamed,
    nearLocation,
    energyMode,
    thermalPressure,
    cameraInUse,
    microphoneInUse,
    scriptResult,
    imageChanged,
    itemSeekingAttention,
};

inline constexpr std::size_t kTriggerConditionKindCount = 29;
// In menu order.
const std::array<TriggerConditionKind, kTriggerConditionKindCount>& allTriggerConditionKinds();

std::string_view rawValue(TriggerConditionKind kind);
// The kind whose raw text is exactly `text`; none for any other.
std::optional<TriggerConditionKind> triggerConditionKind(std::string_view text);

// The menu's English title, shown as it stands ("Battery is below").
std::string_view title(TriggerConditionKind kind);

// Which input the editor shows for a kind's value; a free text field comes with its placeholder.
struct ConditionValuePrompt {
    enum class Input {
        none,
        percentage,
        application,
        timeWindow,
        location,
        bluetoothDevice,
        energyMode,
        thermalLevel,
        script,
        imageReference,
        attentionItem,
        text,
    };
    Input input = Input::none;
    std::string placeholder;  // only for `text`

    bool operator==(const ConditionValuePrompt&) const = default;
};

ConditionValuePrompt valuePrompt(TriggerConditionKind kind);

}  // namespace vell
