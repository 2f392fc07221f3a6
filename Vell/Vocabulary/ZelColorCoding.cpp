/*
 * Writes a colour as a JSON object and reads it back, putting the place of a failure in front of
 * its message. Decoding fetches each key through colorMember, builds the space from the profile,
 * and then lets CGColor::create judge the components against that space. The two path helpers are
 * shared with the gradient coding.
 */
#include "Vell/Vocabulary/ZelColorCoding.h"

#include "Platform/Coding/Base64.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <string>
#include <vector>

namespace vell {

namespace {

using Json = nlohmann::ordered_json;

// The object test comes first because find on a non-object just returns end(), which would be
// reported as a missing key. The returned reference points into `object` and lasts no longer than
// it does.
const Json& colorMember(const Json& object, const std::string& key, const std::string& path) {
    if (!object.is_object()) throw SettingsDecodingError(atCodingPath(path, "type mismatch: a colour is not a JSON object"));
    const auto found = object.find(key);
    if (found == object.end()) throw SettingsDecodingError(atCodingPath(path, "key not found: " + key));
    return *found;
}

std::vector<double> colorComponents(const Json& object, const std::string& path) {
    const Json& array = colorMember(object, "components", path);
    if (!array.is_array()) throw SettingsDecodingError(atCodingPath(path, "type mismatch: components is not an array"));
    std::vector<double> numbers;
    for (const Json& element : array) {
        if (!element.is_number()) {
            throw SettingsDecodingError(atCodingPath(path, "type mismatch: components holds a non-number"));
        }
        // Integers count as numbers, so 1 reads as 1.0. The length is not judged here: an empty
        // array passes and is left to CGColor::create.
        numbers.push_back(element.get<double>());
    }
    return numbers;
}

std::vector<std::uint8_t> colorProfile(const Json& object, const std::string& path) {
    const Json& text = colorMember(object, "colorSpace", path);
    // The string test guards get, which would otherwise throw nlohmann's own type_error without
    // the path.
    const auto bytes = text.is_string() ? base64Decoded(text.get<std::string>()) : std::nullopt;
    if (!bytes) throw SettingsDecodingError(atCodingPath(path, "type mismatch: colorSpace is not Base64 data"));
    return *bytes;
}

}  // namespace

std::string atCodingPath(const std::string& path, const std::string& message) {
    return path.empty() ? message : path + ": " + message;
}

// "stops[0].color" and "colorSpace" give "stops[0].color.colorSpace"; an empty path gives the key
// without a leading dot.
std::string codingPathOf(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// Everything is checked before anything is written, so a colour that fails leaves nothing behind.
Json encodeZelColor(const ZelColor& color, const std::string& path) {
    if (color.cgColor.components.empty()) throw SettingsEncodingError(atCodingPath(path, "Missing color components"));
    Json components = Json::array();
    // encodableNumber is not told the path, so its error is caught and thrown again with the path
    // in front.
    try {
        for (const double component : color.cgColor.components) components.push_back(encodableNumber(component));
    } catch (const SettingsEncodingError& error) {
        throw SettingsEncodingError(atCodingPath(path, error.what()));
    }
    Json object = Json::object();
    object["components"] = std::move(components);
    object["colorSpace"] = base64Encoded(iccProfileData(color.cgColor.space));
    return object;
}

ZelColor decodeZelColor(const Json& object, const std::string& path) {
    // The components are read before the profile, so when both are malformed the error names the
    // components.
    std::vector<double> numbers = colorComponents(object, path);
    const auto space = colorSpaceWithICCProfile(colorProfile(object, path));
    if (!space) throw SettingsDecodingError(atCodingPath(codingPathOf(path, "colorSpace"), "Invalid ICC profile data"));
    auto color = CGColor::create(*space, std::move(numbers));
    if (!color) throw SettingsDecodingError(atCodingPath(path, "Invalid color space or components"));
    return {std::move(*color)};
}

}  // namespace vell
