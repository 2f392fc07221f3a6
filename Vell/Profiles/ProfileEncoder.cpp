/*
 * Builds the JSON of profiles and of the manifest and turns it into indented text. profileJSON
 * makes the object for one profile, which encode writes alone and encodeExportBundle places in its
 * entries. The documents go through text, where a failure to write becomes a
 * SettingsEncodingError. The keys are those ProfileDecoder::profileOf reads, so a key changed on
 * one side alone would come back as its default without an error.
 */
#include "Vell/Profiles/ProfileEncoder.h"

#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "Vell/Profiles/ProfileRecordCoding.h"
#include "Vell/Profiles/Records/ProfileJSONValues.h"
#include "Vell/Profiles/SettingsSnapshotCoding.h"

namespace vell {

namespace {

nlohmann::json displayConfigurationJSON(const DisplayZelBarConfiguration& configuration) {
    return nlohmann::json(encodeJSON(configuration));
}

}  // namespace

nlohmann::json ProfileEncoder::profileJSON(const Profile& profile) {
    // Begins as an object so that a profile with no displays writes {} and not null.
    nlohmann::json displayConfigurations = nlohmann::json::object();
    for (const auto& [displayUUID, configuration] : profile.displayConfigurations) {
        displayConfigurations[displayUUID] = displayConfigurationJSON(configuration);
    }
    // A list of pairs that each begin with a string becomes a JSON object; an element of another
    // shape would turn the whole list into an array.
    nlohmann::json object{
        {"id", profile.id.string()},
        {"name", profile.name},
        {"createdAt", iso8601Text(profile.createdAt)},
        {"modifiedAt", iso8601Text(profile.modifiedAt)},
        {"generalSettings", generalSnapshotJSON(profile.generalSettings)},
        {"advancedSettings", advancedSnapshotJSON(profile.advancedSettings)},
        {"hotkeys", profileBytesMapJSON(profile.hotkeys)},
        {"displayConfigurations", std::move(displayConfigurations)},
        {"globalDisplayConfiguration", displayConfigurationJSON(profile.globalDisplayConfiguration)},
        {"confirmSpacingRelaunch", profile.confirmSpacingRelaunch},
        {"unconfirmedSpacingProfileScope", std::string(rawValue(profile.unconfirmedSpacingProfileScope))},
        {"appearanceConfiguration", nlohmann::json(encodeMenuBarAppearanceConfiguration(profile.appearanceConfiguration))},
        {"menuBarLayout", layoutJSON(profile.menuBarLayout)},
    };
    // Hooks that are present but empty are left out, so such a profile reads back with no
    // automation at all.
    if (profile.automation && !profile.automation->isEmpty()) object["automation"] = *profile.automation;
    return object;
}

std::string ProfileEncoder::text(const nlohmann::json& document) {
    try {
        // dump throws type_error for a string that is not valid UTF-8, so a profile name with
        // broken bytes fails here and not while the object is built.
        return document.dump(2);
    } catch (const nlohmann::json::type_error& error) {
        throw SettingsEncodingError(error.what());
    }
}

std::string ProfileEncoder::encode(const Profile& profile) const { return text(profileJSON(profile)); }

std::string ProfileEncoder::encodeManifest(const std::vector<ProfileMetadata>& entries) const {
    // Begins as an array so that an empty list writes [], which decodeManifest accepts; a null
    // document would be refused.
    nlohmann::json manifest = nlohmann::json::array();
    for (const ProfileMetadata& entry : entries) manifest.push_back(metadataJSON(entry));
    return text(manifest);
}

}  // namespace vell
