#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <nlohmann/json_fwd.hpp>

namespace vell::sim {

// Stored settings as the protocol and scenarios carry them: Booleans, numbers (an integer stays an integer, a
// real a real), strings, arrays and objects. Data and dates have no such form and read as null.
nlohmann::json jsonOf(const PlistValue& value);
// Throws std::invalid_argument for null, which no property list holds.
PlistValue plistOf(const nlohmann::json& value);

}  // namespace vell::sim
