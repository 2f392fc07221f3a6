/*
 * Codes energy modes as JSON text.
 */
#include "Vell/Automation/EnergyMode.h"

#include "Platform/Coding/Json.h"

#include <string>

namespace vell {

void to_json(nlohmann::json& json, EnergyMode mode) { json = std::string(rawValue(mode)); }

void from_json(const nlohmann::json& json, EnergyMode& mode) {
    // The type is tested first because get_ref throws its own error for non-strings; the number 3
    // ends as "no energy mode is named 3".
    const auto found = json.is_string() ? energyMode(json.get_ref<const std::string&>()) : std::nullopt;
    if (!found) throw nlohmann::json::type_error::create(302, "no energy mode is named " + json.dump(), &json);
    mode = *found;
}

}  // namespace vell
