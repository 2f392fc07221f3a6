#pragma once

#include "Vell/Vocabulary/ControlItemImageSet.h"

#include <cstdint>
#include <optional>

namespace vell {

class GeneralSettings;

// The general settings a profile carries. The default is the snapshot of a profile that has none; simple mode,
// setting descriptions and the Dock icon while toggling never travel with a profile.
struct GeneralSettingsSnapshot {
    bool showZelIcon = true;
    ControlItemImageSet zelIcon = Defaults::defaultZelIconSet();
    std::optional<ControlItemImageSet> lastCustomZelIcon;
    bool customZelIconIsTemplate = false;
    bool useZelBar = false;
    bool useZelBarOnlyOnNotchedDisplay = false;
    std::int64_t zelBarLocation = 0;  // a ZelBarLocation raw value
    bool zelBarLocationOnHotkey = false;
    bool showOnClick = true;
    bool showOnDoubleClick = true;
    bool showOnHover = false;
    bool showOnScroll = true;
    bool autoRehide = true;
    std::int64_t rehideStrategyRawValue = 0;  // kept as stored; applied only when it names a strategy
    double rehideInterval = 15;               // seconds
    std::optional<double> tempShowInterval;   // seconds

    // The live settings' values; the temporary-show interval always present.
    static GeneralSettingsSnapshot of(const GeneralSettings& settings);
};

// Writes the snapshot through the settings' own setters: the icon before the last custom icon (cleared when the
// snapshot has none); a rehide strategy that names none, and an absent temporary-show interval, leave the live
// value. Main thread.
void applySnapshot(GeneralSettings& settings, const GeneralSettingsSnapshot& snapshot);

}  // namespace vell
