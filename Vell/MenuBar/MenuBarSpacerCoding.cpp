#include "Vell/MenuBar/MenuBarSpacerCoding.h"

#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/UI/ZelColorCoding.h"

#include <nlohmann/json.hpp>

#include <string>

namespace vell {

namespace {

using Json = nlohmann::ordered_json;

const Json& required(const Json& object, const std::string& key) {
    const auto found = object.find(key);
    if (found == object.end()) throw SettingsDecodingError("key not found: " + key);
    return *found;
}

MenuBarSpacer decodeSpacer(const Json& object) {
    if (!object.is_object()) throw SettingsDecodingError("type mismatch: a spacer is not a JSON object");
    const Json& text = required(object, "id");
    const auto id = text.is_string() ? UUID::parse(text.get<std::string>()) : std::nullopt;
    if (!id) throw SettingsDecodingError("type mismatch: id is not a UUID");
    const Json& width = required(object, "width");
    if (!width.is_number()) throw SettingsDecodingError("type mismatch: width is not a number");
    MenuBarSpacer spacer{*id, MenuBarSpacer::clampedWidth(width.get<double>()), std::nullopt};
    // A null colour is no colour, as for any optional value the standard decoder reads.
    if (const auto color = object.find("color"); color != object.end() && !color->is_null()) {
        spacer.color = decodeZelColor(*color);
    }
    return spacer;
}

Json encodeSpacer(const MenuBarSpacer& spacer) {
    Json object = Json::object();
    object["id"] = spacer.id.string();
    object["width"] = encodableNumber(spacer.width);
    if (spacer.color) object["color"] = encodeZelColor(*spacer.color);
    return object;
}

}  // namespace

PlistData encodeMenuBarSpacers(const std::vector<MenuBarSpacer>& spacers) {
    Json array = Json::array();
    for (const MenuBarSpacer& spacer : spacers) array.push_back(encodeSpacer(spacer));
    const std::string text = array.dump();
    return PlistData(text.begin(), text.end());
}

std::vector<MenuBarSpacer> decodeMenuBarSpacers(const PlistData& data) {
    const Json array = Json::parse(data.begin(), data.end(), nullptr, false);
    if (array.is_discarded()) throw SettingsDecodingError("the data is not valid JSON");
    if (!array.is_array()) throw SettingsDecodingError("the data is not a JSON array");
    std::vector<MenuBarSpacer> spacers;
    for (const Json& object : array) spacers.push_back(decodeSpacer(object));
    return spacers;
}

}  // namespace vell
