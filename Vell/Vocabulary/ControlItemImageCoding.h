#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/Vocabulary/ControlItemImageSet.h"

#include <optional>
#include <string_view>

// The JSON form of the control items' pictures, the form the general settings store under "ZelIcon": an image is
// an object with one key naming its kind ("builtin", "symbol", "catalog", "data") whose value holds the payload
// under "_0" (image bytes as Base64 text); a set is {"name": raw text, "hidden": image, "visible": image}. A built-in
// image's payload is its name's case as an object of one key ({"chevronSmall": {}}); the name's raw text, the form it
// was stored in at first, reads too.

namespace vell {

std::string_view rawValue(ControlItemImageSet::Name name);
// The name whose raw text is exactly `text`.
std::optional<ControlItemImageSet::Name> controlItemImageSetName(std::string_view text);

// Throws SettingsEncodingError for text that is not UTF-8, which JSON cannot hold.
PlistData encodeControlItemImageSet(const ControlItemImageSet& set);
// Throws SettingsDecodingError, saying why, for data that is no such set.
ControlItemImageSet decodeControlItemImageSet(const PlistData& data);

}  // namespace vell
