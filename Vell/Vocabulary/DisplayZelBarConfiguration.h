#pragma once

#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Vocabulary/ZelBarLayout.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace vell {

class Bridging;
class Screens;

// The Zel-bar settings of one display, kept per display UUID text.
struct DisplayZelBarConfiguration {
    bool useZelBar = false;
    bool useVellBarForAlwaysHidden = false;
    ZelBarLocation zelBarLocation = ZelBarLocation::dynamic;
    bool alwaysShowHiddenItems = false;
    ZelBarLayout zelBarLayout = ZelBarLayout::horizontal;
    std::int64_t gridColumns = 4;
    double itemSpacingOffset = 0;  // points, -16 to 16

    bool operator==(const DisplayZelBarConfiguration&) const = default;
};

// Per display UUID text.
using DisplayConfigurations = std::map<std::string, DisplayZelBarConfiguration>;

// The JSON object of one record: all seven keys, in field order, with the values it holds (no clamping). Throws
// SettingsEncodingError for an offset that is not a finite number, which JSON cannot write.
nlohmann::ordered_json encodeJSON(const DisplayZelBarConfiguration& configuration);

// Reads one record: "useZelBar", "zelBarLocation" and "alwaysShowHiddenItems" are required; the other keys take
// their template value only when absent or null. A value of the wrong JSON type, or an enumeration integer that
// names no case, fails the read, optional keys included; `gridColumns` is clamped to 2...10 and
// `itemSpacingOffset` to -16...16. Unknown keys are ignored. Throws SettingsDecodingError.
DisplayZelBarConfiguration decodeDisplayZelBarConfiguration(const nlohmann::json& object);

// One record per connected display that has a UUID, for the settings that existed before per-display settings: the
// Zel bar on (on notched displays only, when `onlyOnNotchedDisplays`) at `location`, the rest as the template has
// it. The one-time settings migration stores the result. Main thread.
DisplayConfigurations migratedConfigurations(Screens& screens, const Bridging& bridging, bool onlyOnNotchedDisplays,
                                             ZelBarLocation location);

namespace Defaults {

// No display with settings of its own: the empty dictionary from display UUID text to settings, the initial value
// the settings and the profiles share.
inline const DisplayConfigurations& defaultDisplayConfigurations() {
    static const DisplayConfigurations configurations;
    return configurations;
}

}  // namespace Defaults

}  // namespace vell
