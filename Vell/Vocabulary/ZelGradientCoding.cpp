/*
 * Converts gradients and single stops to and from ordered JSON, leaving each colour to the
 * functions of ZelColorCoding. Work passes from gradient to stop to colour, and each level extends
 * the path it hands down, so an error from the bottom already names its place. The first bad stop
 * ends the whole conversion; no partial gradient is returned.
 */
#include "Vell/Vocabulary/ZelGradientCoding.h"

#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Vocabulary/ZelColorCoding.h"

namespace vell {

namespace {

using Json = nlohmann::ordered_json;

// `what` only words the type error, as "stop" or "gradient". The returned reference points into
// `object`.
const Json& gradientMember(const Json& object, const std::string& key, const std::string& path, const char* what) {
    if (!object.is_object()) {
        throw SettingsDecodingError(atCodingPath(path, std::string("type mismatch: a ") + what + " is not a JSON object"));
    }
    const auto found = object.find(key);
    if (found == object.end()) throw SettingsDecodingError(atCodingPath(path, "key not found: " + key));
    return *found;
}

// Index 1 gives "stops[1]" at the top of the document and "a.stops[1]" under the path "a".
std::string stopPath(const std::string& path, std::size_t index) {
    return codingPathOf(path, "stops") + "[" + std::to_string(index) + "]";
}

}  // namespace

Json encodeColorStop(const ZelGradient::ColorStop& stop, const std::string& path) {
    Json object = Json::object();
    object["color"] = encodeZelColor(ZelColor{stop.color}, codingPathOf(path, "color"));
    // Only the location is wrapped: the colour's errors already carry their path and would get a
    // second one here.
    try {
        object["location"] = encodableNumber(stop.location);
    } catch (const SettingsEncodingError& error) {
        throw SettingsEncodingError(atCodingPath(codingPathOf(path, "location"), error.what()));
    }
    return object;
}

ZelGradient::ColorStop decodeColorStop(const Json& object, const std::string& path) {
    ZelColor color = decodeZelColor(gradientMember(object, "color", path, "stop"), codingPathOf(path, "color"));
    const Json& location = gradientMember(object, "location", path, "stop");
    if (!location.is_number()) throw SettingsDecodingError(atCodingPath(path, "type mismatch: location is not a number"));
    return {std::move(color.cgColor), location.get<double>()};
}

Json encodeZelGradient(const ZelGradient& gradient, const std::string& path) {
    // Starting from an array makes an empty gradient {"stops": []}; a default Json would be null,
    // which decodeZelGradient refuses.
    Json stops = Json::array();
    for (std::size_t index = 0; index < gradient.stops.size(); ++index) {
        stops.push_back(encodeColorStop(gradient.stops[index], stopPath(path, index)));
    }
    Json object = Json::object();
    object["stops"] = std::move(stops);
    return object;
}

ZelGradient decodeZelGradient(const Json& object, const std::string& path) {
    const Json& stops = gradientMember(object, "stops", path, "gradient");
    if (!stops.is_array()) throw SettingsDecodingError(atCodingPath(path, "type mismatch: stops is not an array"));
    ZelGradient gradient;
    gradient.stops.reserve(stops.size());
    for (std::size_t index = 0; index < stops.size(); ++index) {
        gradient.stops.push_back(decodeColorStop(stops[index], stopPath(path, index)));
    }
    return gradient;
}

}  // namespace vell
