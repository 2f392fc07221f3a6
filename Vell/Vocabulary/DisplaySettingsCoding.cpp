/*
 * Turns the per-display settings into JSON bytes and back. Decoding requires the bytes to hold a
 * JSON object, then reads its entries one at a time and sorts them into those that read and those
 * that did not. Encoding builds an object that keeps insertion order and dumps it to bytes.
 */
#include "Vell/Vocabulary/DisplaySettingsCoding.h"

#include "Platform/Coding/Json.h"

namespace vell {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

json parseObject(const PlistData& data) {
    json object = json::parse(data.begin(), data.end(), nullptr, false);
    // Parsing runs with exceptions off, so malformed text gives a discarded value, which is no
    // object either: broken JSON, `[]` and `null` all end in this one error.
    if (!object.is_object()) throw SettingsDecodingError("the data is not a JSON object");
    return object;
}

PlistData bytes(const ordered_json& value) {
    const std::string text = value.dump();
    return PlistData(text.begin(), text.end());
}

ordered_json encodeJSON(const KnownDisplay& display) {
    ordered_json object = ordered_json::object();
    object["name"] = display.name;
    object["hasNotch"] = display.hasNotch;
    return object;
}

template <class T, class DecodeEntry>
DisplayKeyedEntries<T> decodeEntries(const PlistData& data, DecodeEntry decodeEntry) {
    DisplayKeyedEntries<T> result;
    const json object = parseObject(data);
    // The parsed object iterates sorted by key, which is what puts `unreadable` in key order.
    for (const auto& [displayUUID, entry] : object.items()) {
        // Only SettingsDecodingError is caught, so an entry decoder has to report a bad entry with
        // that type; any other exception abandons the whole dictionary.
        try {
            result.entries.emplace(displayUUID, decodeEntry(entry));
        } catch (const SettingsDecodingError& error) {
            result.unreadable.push_back({displayUUID, error.what()});
        }
    }
    return result;
}

template <class T>
PlistData encodeEntries(const std::map<std::string, T>& entries) {
    ordered_json object = ordered_json::object();
    // An entry whose encoding throws ends the loop, so no partial dictionary is returned.
    for (const auto& [displayUUID, entry] : entries) object[displayUUID] = encodeJSON(entry);
    return bytes(object);
}

// A null counts as a wrong type here, not as a missing key, and a `hasNotch` of 1 is refused.
KnownDisplay decodeKnownDisplay(const json& object) {
    if (!object.is_object()) throw SettingsDecodingError("type mismatch: the entry is not a JSON object");
    const auto name = object.find("name");
    const auto hasNotch = object.find("hasNotch");
    if (name == object.end()) throw SettingsDecodingError("key not found: name");
    if (!name->is_string()) throw SettingsDecodingError("type mismatch: name is not text");
    if (hasNotch == object.end()) throw SettingsDecodingError("key not found: hasNotch");
    if (!hasNotch->is_boolean()) throw SettingsDecodingError("type mismatch: hasNotch is not a Boolean");
    return {name->get<std::string>(), hasNotch->get<bool>()};
}

}  // namespace

DisplayKeyedEntries<DisplayZelBarConfiguration> decodeDisplayConfigurations(const PlistData& data) {
    return decodeEntries<DisplayZelBarConfiguration>(data, decodeDisplayZelBarConfiguration);
}

DisplayKeyedEntries<KnownDisplay> decodeKnownDisplays(const PlistData& data) {
    return decodeEntries<KnownDisplay>(data, decodeKnownDisplay);
}

DisplayZelBarConfiguration decodeDisplayConfiguration(const PlistData& data) {
    return decodeDisplayZelBarConfiguration(parseObject(data));
}

PlistData encodeDisplayConfigurations(const DisplayConfigurations& configurations) {
    return encodeEntries(configurations);
}

PlistData encodeKnownDisplays(const KnownDisplays& displays) { return encodeEntries(displays); }

PlistData encodeDisplayConfiguration(const DisplayZelBarConfiguration& configuration) {
    return bytes(encodeJSON(configuration));
}

}  // namespace vell
