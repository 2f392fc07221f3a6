#pragma once

#include "Platform/Coding/Json.h"
#include "Vell/Profiles/MenuBarLayoutSnapshot.h"
#include "Vell/Profiles/Records/ProfileJSONValues.h"
#include "Vell/Profiles/Records/ProfileMetadataCoding.h"

#include <string>

// The layout as profile data holds it, each key named as its field. It reads strictly: a layout needs its first
// four keys; an optional key is left out when absent and reads as absent when missing or null. Reads throw
// ProfileDecodingError at `path`.

namespace vell {

nlohmann::json layoutJSON(const MenuBarLayoutSnapshot& layout);
MenuBarLayoutSnapshot readLayoutSnapshot(const nlohmann::json& value, const std::string& path);

}  // namespace vell
