/*
 * Converts the list of spacers to JSON bytes for the settings and back. Reading knows two kinds of
 * failure: data of the wrong shape throws and gives up the whole array, while a width that is a
 * number but no length costs only its own spacer. decodeSpacer() returns the second kind as text
 * in its variant, and decodeMenuBarSpacers() sorts the results into spacers and refusals.
 */
#include "Vell/MenuBar/MenuBarSpacerCoding.h"

#include "Platform/Coding/Json.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Vocabulary/ZelColorCoding.h"

#include <cmath>
#include <string>
#include <variant>

namespace vell {

namespace {

using Json = nlohmann::ordered_json;

// The result refers into `object` and is valid only as long as that is. A key holding null counts
// as found and is left to the caller's type check.
const Json& required(const Json& object, const std::string& key) {
    const auto found = object.find(key);
    if (found == object.end()) throw SettingsDecodingError("key not found: " + key);
    return *found;
}

// A spacer, or why it alone is refused.
std::variant<MenuBarSpacer, std::string> decodeSpacer(const Json& object) {
    if (!object.is_object()) throw SettingsDecodingError("type mismatch: a spacer is not a JSON object");
    const Json& text = required(object, "id");
    // The type is tested first because get<std::string>() on another type throws the JSON
    // library's own exception, which a caller catching SettingsDecodingError would miss.
    const auto id = text.is_string() ? UUID::parse(text.get<std::string>()) : std::nullopt;
    if (!id) throw SettingsDecodingError("type mismatch: id is not a UUID");
    const Json& width = required(object, "width");
    if (!width.is_number()) throw SettingsDecodingError("type mismatch: width is not a number");
    MenuBarSpacer spacer{*id, width.get<double>(), std::nullopt};
    // A null colour is no colour, as for any optional value the standard decoder reads.
    if (const auto color = object.find("color"); color != object.end() && !color->is_null()) {
        // This runs before the width is judged, so a colour that throws fails the whole array even
        // when the spacer itself would have been refused.
        spacer.color = decodeZelColor(*color);
    }
    // Clamping would turn an infinite width into the widest spacer, a negative one into the narrowest, and keep NaN.
    if (!std::isfinite(spacer.width) || spacer.width < 0) {
        return "the spacer " + id->string() + " has a width that is no length: " + width.dump();
    }
    // A stored 0 or 5 becomes 8 and a stored 500 becomes 300, so a width outside the limits is
    // corrected rather than refused.
    spacer.width = MenuBarSpacer::clampedWidth(spacer.width);
    return spacer;
}

Json encodeSpacer(const MenuBarSpacer& spacer) {
    Json object = Json::object();
    object["id"] = spacer.id.string();
    // The library writes a NaN or infinite number as null, which would fail the whole array when
    // read back, so the width is passed through encodableNumber() first.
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

StoredMenuBarSpacers decodeMenuBarSpacers(const PlistData& data) {
    // The last argument turns off parse exceptions; bad input, including empty data, comes back as
    // a discarded value and is reported in this module's own error type.
    const Json array = Json::parse(data.begin(), data.end(), nullptr, false);
    if (array.is_discarded()) throw SettingsDecodingError("the data is not valid JSON");
    if (!array.is_array()) throw SettingsDecodingError("the data is not a JSON array");
    StoredMenuBarSpacers stored;
    for (const Json& object : array) {
        auto spacer = decodeSpacer(object);
        if (auto* read = std::get_if<MenuBarSpacer>(&spacer)) {
            stored.spacers.push_back(std::move(*read));
        } else {
            stored.refusals.push_back(std::move(std::get<std::string>(spacer)));
        }
    }
    return stored;
}

}  // namespace vell
