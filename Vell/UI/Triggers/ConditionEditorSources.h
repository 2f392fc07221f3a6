#pragma once

#include "Platform/System/Location.h"
#include "Vell/Automation/TriggerConditionKind.h"
#include "Vell/UI/Triggers/ImageConditionEditorModel.h"
#include "Vell/UI/Triggers/TriggerFieldFocus.h"
#include "Vell/UI/Triggers/TriggerOptions.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class Executor;
class Host;

// What the condition editors of one rendering of the triggers pane offer: the kinds in menu order and the option
// lists.
struct ConditionEditorOptions {
    std::vector<TriggerConditionKind> enabledKinds;
    std::vector<TriggerItemOption> itemOptions;
    std::vector<TriggerAppOption> appOptions;
    std::vector<TriggerBluetoothOption> bluetoothOptions;
    bool supportsHighPower = false;

    bool operator==(const ConditionEditorOptions&) const = default;
};

// What the condition editors work with: the options, and the pane's focus, location and reference capture. The
// focus and the main loop outlive every editor.
struct ConditionEditorSources {
    ConditionEditorOptions options;
    std::function<void()> refreshBluetoothOptions;
    // None while no location is known; never waits.
    std::function<std::optional<LocationCoordinate>()> currentCoordinate;
    // The watched item's image now, as a reference; none when it cannot be captured or hashed.
    ReferenceCapture captureReference;
    // Kept by the pane across its rows' rebuilds, by each condition's script focus identifier.
    ReferenceCapturesInProgress* capturesInProgress = nullptr;
    TriggerFieldFocus* focus = nullptr;
    Executor* mainLoop = nullptr;
    Host* host = nullptr;
};

}  // namespace vell
