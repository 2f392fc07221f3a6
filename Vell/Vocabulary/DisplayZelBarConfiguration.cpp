/*
 * Converts one display's settings record to and from a JSON object. Reading goes through layered
 * helpers: one finds a key's value, the next checks its type, and for enumerations a last one maps
 * the integer to a case. The first failure throws and ends the read, so a caller gets a whole
 * record or none. Ranges are applied on reading alone.
 */
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"

#include "Platform/Coding/ExactInteger.h"
#include "Platform/Coding/Json.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vell {

namespace {

using nlohmann::json;

// The value under `key`; none when it is absent or null.
const json* presentValue(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    // The pointer leads into `object`, so it must not outlive it.
    return &*found;
}

const json& requiredValue(const json& object, const char* key) {
    // A null under a required key is reported as a missing key.
    const json* value = presentValue(object, key);
    if (!value) throw SettingsDecodingError(std::string("key not found: ") + key);
    return *value;
}

bool boolean(const json& value, const char* key) {
    if (!value.is_boolean()) throw SettingsDecodingError(std::string("type mismatch: ") + key + " is not a Boolean");
    return value.get<bool>();
}

std::int64_t integer(const json& value, const char* key) {
    const auto number = exactInteger<std::int64_t>(value);
    if (!number) throw SettingsDecodingError(std::string("type mismatch: ") + key + " is not an integer");
    return *number;
}

// `Enum` is deduced from the function passed in. A 3 under "zelBarLayout" passes as an integer but
// is no case, so the error reads `data corrupted: zelBarLayout 3 names no case`.
template <class Enum>
Enum enumCase(const json& value, const char* key, std::optional<Enum> (*fromRawValue)(long long)) {
    const std::int64_t rawValue = integer(value, key);
    const auto found = fromRawValue(rawValue);
    if (!found) {
        throw SettingsDecodingError(std::string("data corrupted: ") + key + " " + std::to_string(rawValue) +
                                    " names no case");
    }
    return *found;
}

// The lookups are overloaded for integers and texts; these wrappers have one signature each, which
// lets enumCase deduce its type from them.
std::optional<ZelBarLocation> locationCase(long long rawValue) { return zelBarLocation(rawValue); }
std::optional<ZelBarLayout> layoutCase(long long rawValue) { return zelBarLayout(rawValue); }

}  // namespace

nlohmann::ordered_json encodeJSON(const DisplayZelBarConfiguration& configuration) {
    // The JSON library would write NaN or an infinity as null, and the reader takes a null offset
    // for an absent one, so the value would silently turn into 0.
    if (!std::isfinite(configuration.itemSpacingOffset)) {
        throw SettingsEncodingError("itemSpacingOffset is not a finite number");
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["useZelBar"] = configuration.useZelBar;
    object["useVellBarForAlwaysHidden"] = configuration.useVellBarForAlwaysHidden;
    object["zelBarLocation"] = static_cast<int>(configuration.zelBarLocation);
    object["alwaysShowHiddenItems"] = configuration.alwaysShowHiddenItems;
    object["zelBarLayout"] = static_cast<int>(configuration.zelBarLayout);
    object["gridColumns"] = configuration.gridColumns;
    object["itemSpacingOffset"] = configuration.itemSpacingOffset;
    return object;
}

DisplayZelBarConfiguration decodeDisplayZelBarConfiguration(const json& object) {
    if (!object.is_object()) throw SettingsDecodingError("type mismatch: the record is not a JSON object");
    // The field defaults set here remain for optional keys that are absent or null.
    DisplayZelBarConfiguration configuration;
    configuration.useZelBar = boolean(requiredValue(object, "useZelBar"), "useZelBar");
    if (const json* value = presentValue(object, "useVellBarForAlwaysHidden")) {
        configuration.useVellBarForAlwaysHidden = boolean(*value, "useVellBarForAlwaysHidden");
    }
    configuration.zelBarLocation = enumCase(requiredValue(object, "zelBarLocation"), "zelBarLocation", locationCase);
    configuration.alwaysShowHiddenItems = boolean(requiredValue(object, "alwaysShowHiddenItems"),
                                                  "alwaysShowHiddenItems");
    if (const json* value = presentValue(object, "zelBarLayout")) {
        configuration.zelBarLayout = enumCase(*value, "zelBarLayout", layoutCase);
    }
    if (const json* value = presentValue(object, "gridColumns")) {
        // Out-of-range counts are pulled in, not refused: 1 becomes 2 and 40 becomes 10.
        configuration.gridColumns = std::clamp<std::int64_t>(integer(*value, "gridColumns"), 2, 10);
    }
    if (const json* value = presentValue(object, "itemSpacingOffset")) {
        if (!value->is_number()) throw SettingsDecodingError("type mismatch: itemSpacingOffset is not a number");
        // Whole numbers pass the check above too. The inner minimum cuts 20 to 16, and the outer
        // maximum raises -30 to -16.
        configuration.itemSpacingOffset = std::max(std::min(16.0, value->get<double>()), -16.0);
    }
    return configuration;
}

}  // namespace vell
