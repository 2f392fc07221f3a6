#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vell {

// One settings change the settings URL scheme made and announced in the process: the setting's name with a
// lower-case first letter, and the value it was given, as one or more of a Boolean, a real number and an
// enumeration's raw value.
struct ExternalSettingsChange {
    std::string key;
    std::optional<bool> boolValue;
    std::optional<double> doubleValue;
    std::optional<std::int64_t> rawEnumValue;

    // From the user information of the announcement ("key", "value", "doubleValue", "rawEnumValue"); none
    // without a text under "key". A value of another kind than its entry's is left out.
    static std::optional<ExternalSettingsChange> fromUserInfo(const PlistDictionary& userInfo);

    bool operator==(const ExternalSettingsChange&) const = default;
};

}  // namespace vell
