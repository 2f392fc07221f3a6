#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"
#include "Vell/Vocabulary/KnownDisplay.h"

#include <map>
#include <string>
#include <vector>

// The stored forms of the per-display settings: JSON data, one key each. A dictionary keyed by display UUID text
// is read entry by entry, so that one entry that does not read costs only itself.

namespace vell {

// An entry of a stored dictionary that did not read.
struct UnreadableEntry {
    std::string displayUUID;
    std::string error;

    bool operator==(const UnreadableEntry&) const = default;
};

template <class T>
struct DisplayKeyedEntries {
    std::map<std::string, T> entries;
    std::vector<UnreadableEntry> unreadable;  // in key order
};

// Each throws SettingsDecodingError when the data is no JSON object.
DisplayKeyedEntries<DisplayZelBarConfiguration> decodeDisplayConfigurations(const PlistData& data);
// "name" (text) and "hasNotch" (Boolean) are both required.
DisplayKeyedEntries<KnownDisplay> decodeKnownDisplays(const PlistData& data);
// Throws SettingsDecodingError.
DisplayZelBarConfiguration decodeDisplayConfiguration(const PlistData& data);

// Each throws SettingsEncodingError for a value JSON cannot hold.
PlistData encodeDisplayConfigurations(const DisplayConfigurations& configurations);
PlistData encodeKnownDisplays(const KnownDisplays& displays);
PlistData encodeDisplayConfiguration(const DisplayZelBarConfiguration& configuration);

}  // namespace vell
