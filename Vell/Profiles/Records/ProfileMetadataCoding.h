#pragma once

#include "Platform/Coding/Json.h"
#include "Vell/Profiles/Records/ProfileJSONValues.h"
#include "Vell/Profiles/Records/ProfileMetadata.h"

#include <string>

// The manifest entry as profile data holds it, each key named as its field. It reads strictly: an entry needs
// "id", "name", "createdAt" and "modifiedAt"; an optional key is left out when absent and reads as absent when
// missing or null. Reads throw ProfileDecodingError at `path`.

namespace vell {

nlohmann::json metadataJSON(const ProfileMetadata& metadata);
ProfileMetadata readProfileMetadata(const nlohmann::json& value, const std::string& path);

// The display and Space associations of a manifest entry or an export entry, each key named as its field.
template <class Associated>
void putAssociations(nlohmann::json& object, const Associated& associated) {
    putOptionalProfileText(object, "associatedDisplayUUID", associated.associatedDisplayUUID);
    putOptionalProfileText(object, "associatedDisplayName", associated.associatedDisplayName);
    putOptionalProfileText(object, "associatedSpaceKey", associated.associatedSpaceKey);
    putOptionalProfileText(object, "associatedSpaceName", associated.associatedSpaceName);
}
template <class Associated>
void readAssociations(const ProfileObjectReader& reader, Associated& associated) {
    associated.associatedDisplayUUID = readOptionalProfileText(reader, "associatedDisplayUUID");
    associated.associatedDisplayName = readOptionalProfileText(reader, "associatedDisplayName");
    associated.associatedSpaceKey = readOptionalProfileText(reader, "associatedSpaceKey");
    associated.associatedSpaceName = readOptionalProfileText(reader, "associatedSpaceName");
}

}  // namespace vell
