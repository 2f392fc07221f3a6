#pragma once

#include "Platform/Coding/Json.h"
#include "Vell/Vocabulary/ZelGradient.h"

#include <string>

namespace vell {

// A stop's stored form, {"color": its colour (ZelColorCoding.h), "location": number}, and a gradient's,
// {"stops": [its stops in list order]}. Other keys are ignored when reading. Any locations in any order read, and
// so does any number of stops: the list is kept as stored.
//
// The colour's errors pass through with their place in the document ("stops[1].color: Missing color
// components"); a missing or mistyped "location" or "stops" throws SettingsDecodingError at its place, and an
// infinite or NaN location is JSON's refusal (SettingsEncodingError).
nlohmann::ordered_json encodeColorStop(const ZelGradient::ColorStop& stop, const std::string& path = {});
ZelGradient::ColorStop decodeColorStop(const nlohmann::ordered_json& object, const std::string& path = {});

nlohmann::ordered_json encodeZelGradient(const ZelGradient& gradient, const std::string& path = {});
ZelGradient decodeZelGradient(const nlohmann::ordered_json& object, const std::string& path = {});

}  // namespace vell
