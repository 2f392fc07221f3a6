#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"

#include "Vell/Foundation/SettingsCodingError.h"

#include <nlohmann/json.hpp>

#include <string>

namespace vell {

namespace {

using nlohmann::json;

const json& required(const json& object, const std::string& key) {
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

MenuBarItemGroup decodeGroup(const json& object) {
    if (!object.is_object()) throw SettingsDecodingError("type mismatch: a group is not a JSON object");
    if (!required(object, "id").is_string()) throw SettingsDecodingError("type mismatch: id is not text");
    if (!required(object, "isCollapsed").is_boolean()) {
        throw SettingsDecodingError("type mismatch: isCollapsed is not a Boolean");
    }
    const auto name = object.find("name");
    if (name != object.end() && !name->is_string()) throw SettingsDecodingError("type mismatch: name is not text");
    return {strings(required(object, "memberIdentifiers"), "memberIdentifiers")};
}

}  // namespace

MenuBarItemGroupSet decodeMenuBarItemGroupSet(const PlistData& data) {
    const json object = json::parse(data.begin(), data.end(), nullptr, false);
    if (!object.is_object()) throw SettingsDecodingError("the data is not a JSON object");
    MenuBarItemGroupSet set;
    if (const auto version = object.find("version"); version != object.end()) {
        if (!version->is_number_integer()) throw SettingsDecodingError("type mismatch: version is not an integer");
        set.version = version->get<std::int64_t>();
    }
    if (const auto groups = object.find("groups"); groups != object.end()) {
        if (!groups->is_array()) throw SettingsDecodingError("type mismatch: groups is not an array");
        for (const json& group : *groups) set.groups.push_back(decodeGroup(group));
    }
    if (const auto suppressed = object.find("suppressedAutomaticNamespaces"); suppressed != object.end()) {
        for (std::string& space : strings(*suppressed, "suppressedAutomaticNamespaces")) {
            set.suppressedAutomaticNamespaces.insert(std::move(space));
        }
    }
    return set;
}

}  // namespace vell
