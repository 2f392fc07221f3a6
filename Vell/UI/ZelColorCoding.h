#pragma once

#include "Vell/UI/ZelColor.h"

#include <nlohmann/json.hpp>

namespace vell {

// A colour's stored form: {"components": [numbers, alpha last], "colorSpace": the space's ICC profile as Base64}.
// Other keys are ignored when reading.
//
// Encoding throws SettingsEncodingError: "Missing color components" for a colour without components, and for an
// infinite or NaN component. Decoding throws SettingsDecodingError: for a missing or mistyped key, "Invalid ICC
// profile data" for a profile that names no colour space, and "Invalid color space or components" for components
// that make no colour in it.
nlohmann::ordered_json encodeZelColor(const ZelColor& color);
ZelColor decodeZelColor(const nlohmann::ordered_json& object);

}  // namespace vell
