#pragma once

#include "Platform/Coding/Json.h"
#include "Vell/Vocabulary/ZelColor.h"

#include <string>

namespace vell {

// A colour's stored form: {"components": [numbers, alpha last], "colorSpace": the space's ICC profile as Base64}.
// Other keys are ignored when reading.
//
// Encoding throws SettingsEncodingError: "Missing color components" for a colour without components, and JSON's
// refusal of an infinite or NaN component. Decoding throws SettingsDecodingError: for a missing or mistyped key,
// "colorSpace: Invalid ICC profile data" for a profile that names no colour space, and "Invalid color space or
// components" for components that make no colour in it (the space's component count and alpha, no other length).
//
// `path` is where the colour stands in the document ("stops[0].color"); each message begins with it, so that a
// failure names its place ("stops[0].color.colorSpace: Invalid ICC profile data").
nlohmann::ordered_json encodeZelColor(const ZelColor& color, const std::string& path = {});
ZelColor decodeZelColor(const nlohmann::ordered_json& object, const std::string& path = {});

// `message` placed at `path`: "path: message", or the message alone at the top of the document.
std::string atCodingPath(const std::string& path, const std::string& message);
// The path of `key` inside the value at `path`.
std::string codingPathOf(const std::string& path, const std::string& key);

}  // namespace vell
