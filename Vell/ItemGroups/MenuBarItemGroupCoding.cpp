/*
 * Turns a group set into JSON bytes and back. Encoding writes the fields in a fixed order.
 * Decoding checks the type of each value it uses before reading it, so wrong data ends in a
 * `SettingsDecodingError` with its reason rather than in an exception of the JSON library, and it
 * hands the collected fields to the set's constructor, which normalises them. One bad group fails
 * the whole decode; no partial set is returned.
 */
#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"

#include "Platform/Coding/Json.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <limits>
#include <string>
#include <utility>

namespace vell {

namespace {

using nlohmann::json;

const json& required(const json& object, const std::string& key) {
    // A key present with a null value is found here; the caller's type check is what refuses it.
    const auto found = object.find(key);
    if (found == object.end()) throw SettingsDecodingError("key not found: " + key);
    return *found;
}

std::vector<std::string> strings(const json& array, const std::string& key) {
    if (!array.is_array()) throw SettingsDecodingError("type mismatch: " + key + " is not an array");
    std::vector<std::string> result;
    for (const json& element : array) {
        if (!element.is_string()) throw SettingsDecodingError("type mismatch: " + key + " holds a non-text");
        result.push_back(element.get<std::string>());
    }
    return result;
}

UUID decodedGroupID(const json& object) {
    const json& id = required(object, "id");
    if (!id.is_string()) throw SettingsDecodingError("type mismatch: id is not text");
    const auto uuid = UUID::parse(id.get<std::string>());
    if (!uuid) throw SettingsDecodingError("data corrupted: id is not a UUID");
    return *uuid;
}

std::int64_t decodedVersion(const json& version) {
    // The type decides, not the value: 1 passes, while 1.0 is parsed as a floating-point number
    // and is refused.
    if (!version.is_number_integer()) throw SettingsDecodingError("type mismatch: version is not an integer");
    // The library keeps non-negative integers as unsigned. Without this check 9223372036854775808,
    // one above the signed maximum, would turn negative in the conversion, and the set's
    // constructor would then raise it to version 1 as if it were an old form.
    if (version.is_number_unsigned() &&
        version.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw SettingsDecodingError("data corrupted: version does not fit a 64-bit integer");
    }
    return version.get<std::int64_t>();
}

MenuBarItemGroup decodeGroup(const json& object) {
    if (!object.is_object()) throw SettingsDecodingError("type mismatch: a group is not a JSON object");
    MenuBarItemGroup group{decodedGroupID(object), std::nullopt, {}, false};
    const json& collapsed = required(object, "isCollapsed");
    if (!collapsed.is_boolean()) throw SettingsDecodingError("type mismatch: isCollapsed is not a Boolean");
    group.isCollapsed = collapsed.get<bool>();
    // A null name reads like a missing one. The name is kept as stored here, and the set's
    // constructor trims it or makes a blank one none.
    if (const auto name = object.find("name"); name != object.end() && !name->is_null()) {
        if (!name->is_string()) throw SettingsDecodingError("type mismatch: name is not text");
        group.name = name->get<std::string>();
    }
    group.memberIdentifiers = strings(required(object, "memberIdentifiers"), "memberIdentifiers");
    return group;
}

nlohmann::ordered_json encodedGroup(const MenuBarItemGroup& group) {
    // The ordered kind of object keeps keys as inserted; the plain one would sort them by name.
    nlohmann::ordered_json object;
    object["id"] = group.id.string();
    if (group.name) object["name"] = *group.name;
    object["memberIdentifiers"] = group.memberIdentifiers;
    object["isCollapsed"] = group.isCollapsed;
    return object;
}

}  // namespace

PlistData encodeMenuBarItemGroupSet(const MenuBarItemGroupSet& set) {
    nlohmann::ordered_json object;
    object["version"] = set.version;
    // Made before the loop so that a set without groups still writes an empty array rather than
    // leaving the key out.
    object["groups"] = nlohmann::ordered_json::array();
    for (const MenuBarItemGroup& group : set.groups) object["groups"].push_back(encodedGroup(group));
    object["suppressedAutomaticNamespaces"] = set.suppressedAutomaticNamespaces;
    // Throws the library's own exception when a string is not valid UTF-8, so a caller has to
    // expect more than `SettingsDecodingError`.
    const std::string text = object.dump();
    return PlistData(text.begin(), text.end());
}

MenuBarItemGroupSet decodeMenuBarItemGroupSet(const PlistData& data) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // next line reports both cases alike.
    const json object = json::parse(data.begin(), data.end(), nullptr, false);
    if (!object.is_object()) throw SettingsDecodingError("the data is not a JSON object");
    std::int64_t version = MenuBarItemGroupSet::kCurrentVersion;
    if (const auto found = object.find("version"); found != object.end()) version = decodedVersion(*found);
    std::vector<MenuBarItemGroup> groups;
    // Only a missing key means no groups. An explicit null is present but no array, so it throws,
    // unlike a null name.
    if (const auto found = object.find("groups"); found != object.end()) {
        if (!found->is_array()) throw SettingsDecodingError("type mismatch: groups is not an array");
        for (const json& group : *found) groups.push_back(decodeGroup(group));
    }
    std::set<std::string> suppressed;
    if (const auto found = object.find("suppressedAutomaticNamespaces"); found != object.end()) {
        for (std::string& space : strings(*found, "suppressedAutomaticNamespaces")) suppressed.insert(std::move(space));
    }
    // The constructor may drop or shrink groups that decoded well, so the result can hold fewer
    // than the data did.
    return MenuBarItemGroupSet(version, std::move(groups), std::move(suppressed));
}

}  // namespace vell
