#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <optional>
#include <vector>

namespace vell {

// The machine's power as its power sources tell it: the charge of the chosen source, whether it runs on external
// power and whether the chosen source charges. The default, no percentage on AC power and not charging, is also
// the reading whenever the sources cannot be read.
struct PowerState {
    // 0 to 100 with its fraction; none when it cannot be worked out.
    std::optional<double> batteryPercentage;
    bool isOnACPower = true;
    bool isCharging = false;

    // Compares the percentages as numbers: one that is not a number equals nothing.
    bool operator==(const PowerState&) const = default;

    // From the sources' descriptions, in list order. The chosen source is the internal battery, else the first
    // with a positive "Max Capacity", else none.
    static PowerState fromSourceDescriptions(const std::vector<PlistDictionary>& descriptions);
    // The charge one description tells: "Current Capacity" of "Max Capacity" as a percentage, kept within 0 to
    // 100; none without both numbers or for a maximum that is not positive.
    static std::optional<double> batteryPercentageIn(const PlistDictionary& description);
};

}  // namespace vell
