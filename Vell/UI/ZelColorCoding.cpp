/*
 * Writes a colour as a JSON object and reads it back. Reading passes each field through member,
 * which checks the object and the key, then through components or profile, which check the type.
 * Only then do the platform's colour functions judge whether the values make a colour. A failed
 * check throws, so a caller gets a whole colour or none.
 */
#include "Vell/UI/ZelColorCoding.h"

#include "Platform/Coding/Base64.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <string>
#include <vector>

namespace vell {

namespace {

using Json = nlohmann::ordered_json;

// The result refers into the object passed in and is valid only as long as that object is.
const Json& member(const Json& object, const std::string& key) {
    if (!object.is_object()) throw SettingsDecodingError("type mismatch: a colour is not a JSON object");
    const auto found = object.find(key);
    if (found == object.end()) throw SettingsDecodingError("key not found: " + key);
    return *found;
}

std::vector<double> components(const Json& object) {
    const Json& array = member(object, "components");
    if (!array.is_array()) throw SettingsDecodingError("type mismatch: components is not an array");
    std::vector<double> numbers;
    for (const Json& element : array) {
        // Whole numbers pass too, so 1 is read as 1.0. An empty array also passes and is left for
        // CGColor::create to judge.
        if (!element.is_number()) throw SettingsDecodingError("type mismatch: components holds a non-number");
        numbers.push_back(element.get<double>());
    }
    return numbers;
}

std::vector<std::uint8_t> profile(const Json& object) {
    const Json& text = member(object, "colorSpace");
    // A value that is not a string and a string that does not decode both end as nullopt, so one
    // error covers both.
    const auto bytes = text.is_string() ? base64Decoded(text.get<std::string>()) : std::nullopt;
    if (!bytes) throw SettingsDecodingError("type mismatch: colorSpace is not Base64 data");
    return *bytes;
}

}  // namespace

Json encodeZelColor(const ZelColor& color) {
    if (color.cgColor.components.empty()) throw SettingsEncodingError("Missing color components");
    Json object = Json::object();
    Json components = Json::array();
    for (const double component : color.cgColor.components) components.push_back(encodableNumber(component));
    object["components"] = std::move(components);
    object["colorSpace"] = base64Encoded(iccProfileData(color.cgColor.space));
    return object;
}

ZelColor decodeZelColor(const Json& object) {
    // Read before the profile: when both fields are bad, the components error is the one thrown.
    std::vector<double> numbers = components(object);
    const auto space = colorSpaceWithICCProfile(profile(object));
    if (!space) throw SettingsDecodingError("colorSpace: Invalid ICC profile data");
    auto color = CGColor::create(*space, std::move(numbers));
    if (!color) throw SettingsDecodingError("Invalid color space or components");
    return {std::move(*color)};
}

}  // namespace vell
