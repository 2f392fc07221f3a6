#pragma once

#include "Platform/Coding/Json.h"
#include "Vell/Profiles/Profile.h"
#include "Vell/Profiles/ProfileExportBundle.h"

#include <string>
#include <vector>

namespace vell {

// Writes every profile file and the manifest: UTF-8 JSON, pretty-printed, object keys sorted at every level,
// absent optionals left out, "automation" only when the profile has a hook. A profile file holds no associations.
// Throws SettingsEncodingError for a value JSON cannot hold (a number that is not finite, text that is not UTF-8).
class ProfileEncoder {
public:
    std::string encode(const Profile& profile) const;
    // The manifest: its entries in list order.
    std::string encodeManifest(const std::vector<ProfileMetadata>& entries) const;
    // An export bundle: its version and entries, each profile as its file holds it with the associations it has.
    std::string encodeExportBundle(const ProfileExportBundle& bundle) const;

    static nlohmann::json profileJSON(const Profile& profile);
    static std::string text(const nlohmann::json& document);
};

}  // namespace vell
