#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <optional>
#include <string>
#include <vector>

namespace vell {

// One setting that changed: absent before means added, absent after means removed.
struct DefaultsChange {
    std::string key;
    std::optional<PlistValue> oldValue;
    std::optional<PlistValue> newValue;

    bool operator==(const DefaultsChange&) const = default;
};

// The settings that differ between two versions of a domain, in key order.
std::vector<DefaultsChange> changesBetween(const PlistDictionary& before, const PlistDictionary& after);

}  // namespace vell
