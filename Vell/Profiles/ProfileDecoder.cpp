/*
 * Turns profile files and the manifest from JSON text into records, with errors that say where the
 * reading failed. Text is parsed first; profileOf then takes the fields one after another through
 * readOr, which chooses between the default and the field's reader. Readers of nested records run
 * inside readNestedRecord, so that the errors of other coders come out as profile errors with a
 * path. A profile fails as a whole, while the manifest catches errors entry by entry.
 */
#include "Vell/Profiles/ProfileDecoder.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "Vell/Profiles/ProfileRecordCoding.h"
#include "Vell/Profiles/Records/ProfileJSONValues.h"
#include "Vell/Profiles/SettingsSnapshotCoding.h"

namespace vell {

namespace {

// Runs a nested record's own reader, placing its error at `path`.
template <class Read>
auto readNestedRecord(const std::string& path, Read read) {
    // The read comes in as a callable so that it runs inside this try. failProfileRead does not
    // return, which is why the handlers need no value.
    try {
        return read();
    } catch (const SettingsDecodingError& error) {
        failProfileRead(path, error.what());
    } catch (const nlohmann::json::exception& error) {
        failProfileRead(path, error.what());
    }
}

DisplayZelBarConfiguration readDisplayConfiguration(const nlohmann::json& value, const std::string& path) {
    return readNestedRecord(path, [&] { return decodeDisplayZelBarConfiguration(value); });
}

DisplayConfigurations readDisplayConfigurations(const nlohmann::json& value, const std::string& path) {
    if (!value.is_object()) failProfileRead(path, "type mismatch: not an object");
    DisplayConfigurations configurations;
    for (const auto& [displayUUID, configuration] : value.items()) {
        // Each configuration gets a path ending in its display's key, so an error tells which
        // display's record failed.
        configurations.emplace(displayUUID, readDisplayConfiguration(configuration, profileKeyPath(path, displayUUID)));
    }
    return configurations;
}

MenuBarAppearanceConfigurationV2 readAppearance(const nlohmann::json& value, const std::string& path) {
    // The appearance decoder is given ordered JSON, hence the copy; its keys keep the order they
    // have in `value`, not the order of the file.
    return readNestedRecord(path, [&] { return decodeMenuBarAppearanceConfiguration(nlohmann::ordered_json(value)); });
}

std::optional<ProfileAutomation> readAutomation(const nlohmann::json& value, const std::string& path) {
    // A null value does not come this far, since readOr has already answered it with the fallback;
    // what is read here is a record or an error.
    return readNestedRecord(path, [&] { return value.get<ProfileAutomation>(); });
}

SpacingProfileSaveScope readScope(const nlohmann::json& value, const std::string& path) {
    const auto scope = spacingProfileSaveScope(readProfileText(value, path));
    if (!scope) failProfileRead(path, "data corrupted: no scope has this raw value");
    return *scope;
}

// The value under `key`, or `fallback` when it is missing or null.
template <class Value, class Read>
Value readOr(const ProfileObjectReader& reader, const char* key, Value fallback, Read read) {
    // The fallback was built by the caller before this test, so a default such as a random id is
    // made even when the key is present and then dropped.
    const nlohmann::json* value = reader.present(key);
    return value ? read(*value, reader.pathOf(key)) : std::move(fallback);
}

}  // namespace

nlohmann::json ProfileDecoder::parse(std::string_view json) { return parseProfileData(json); }

Profile ProfileDecoder::profileOf(const nlohmann::json& object, const std::string& path) {
    const ProfileObjectReader reader(object, path);
    // One reading of the clock serves both dates, so a profile that lacks both gets equal ones.
    const WallInstant now = WallClock::now();
    // Designated members are read in order, so the first key that fails decides the error.
    return Profile{
        .id = readOr(reader, "id", UUID::random(), readProfileUUID),
        .name = readOr(reader, "name", localized("Untitled"), readProfileText),
        .createdAt = readOr(reader, "createdAt", now, readProfileDate),
        .modifiedAt = readOr(reader, "modifiedAt", now, readProfileDate),
        .generalSettings = readOr(reader, "generalSettings", GeneralSettingsSnapshot{}, readGeneralSnapshot),
        .advancedSettings = readOr(reader, "advancedSettings", AdvancedSettingsSnapshot{}, readAdvancedSnapshot),
        .hotkeys = readOr(reader, "hotkeys", std::map<std::string, std::vector<std::uint8_t>>{}, readProfileBytesMap),
        .displayConfigurations =
            readOr(reader, "displayConfigurations", DisplayConfigurations{}, readDisplayConfigurations),
        .globalDisplayConfiguration =
            readOr(reader, "globalDisplayConfiguration", DisplayZelBarConfiguration{}, readDisplayConfiguration),
        .confirmSpacingRelaunch = readOr(reader, "confirmSpacingRelaunch", true, readProfileBoolean),
        .unconfirmedSpacingProfileScope =
            readOr(reader, "unconfirmedSpacingProfileScope", SpacingProfileSaveScope::activeProfile, readScope),
        .appearanceConfiguration = readOr(reader, "appearanceConfiguration",
                                          Defaults::defaultAppearanceConfiguration(), readAppearance),
        .menuBarLayout = readOr(reader, "menuBarLayout", MenuBarLayoutSnapshot{}, readLayoutSnapshot),
        .automation = readOr(reader, "automation", std::optional<ProfileAutomation>{}, readAutomation),
    };
}

// The empty path marks the root of the document; a profile in a bundle gets the path of its entry
// instead.
Profile ProfileDecoder::decode(std::string_view json) const { return profileOf(parse(json), {}); }

ManifestRead ProfileDecoder::decodeManifest(std::string_view json) const {
    const nlohmann::json manifest = parse(json);
    // Thrown outside the loop's try, so a document of the wrong shape fails the call instead of
    // being listed as an unreadable entry.
    if (!manifest.is_array()) throw ProfileDecodingError("type mismatch: the manifest is not an array");
    ManifestRead read;
    for (std::size_t index = 0; index < manifest.size(); ++index) {
        try {
            // The path is empty because the index is kept beside the error. With three entries and
            // a bad second one, `entries` gets two records and `unreadable` gets index 1.
            // VellFocusModeStore::manifestRecordsIn gives no records for the same text.
            read.entries.push_back(readProfileMetadata(manifest[index], {}));
        } catch (const ProfileDecodingError& error) {
            read.unreadable.push_back({index, error.what()});
        }
    }
    return read;
}

}  // namespace vell
