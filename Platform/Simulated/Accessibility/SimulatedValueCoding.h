#pragma once

#include "Platform/Accessibility/AXObject.h"
#include "Platform/Coding/Json.h"

namespace vell {

// How accessibility values travel in the simulator's protocol: text, numbers, truth values and lists as
// themselves; the rest as one-key objects: {"element": token}, {"point": [x, y]}, {"size": [w, h]},
// {"rect": [x, y, w, h]}, {"range": [location, length]}, {"error": code}, {"null": true},
// {"dictionary": {...}}. Elements are decoded into new element objects.
AXObject decodeAXObject(const nlohmann::json& value);
// An element that is not one of the simulator's travels as null.
nlohmann::json encodeAXObject(const AXObject& object);

}  // namespace vell
