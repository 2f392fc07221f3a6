#pragma once

#include "Vell/Profiles/MenuBarLayoutSnapshot.h"
#include "Vell/Profiles/ProfileMetadata.h"

#include <nlohmann/json.hpp>

#include <string>

// The manifest entry and the layout as profile data holds them, each key named as its field. Both read strictly:
// an entry needs "id", "name", "createdAt" and "modifiedAt", a layout its first four keys; an optional key is
// left out when absent and reads as absent when missing or null. Reads throw ProfileDecodingError at `path`.

namespace vell {

nlohmann::json metadataJSON(const ProfileMetadata& metadata);
ProfileMetadata readProfileMetadata(const nlohmann::json& value, const std::string& path);

nlohmann::json layoutJSON(const MenuBarLayoutSnapshot& layout);
MenuBarLayoutSnapshot readLayoutSnapshot(const nlohmann::json& value, const std::string& path);

}  // namespace vell
