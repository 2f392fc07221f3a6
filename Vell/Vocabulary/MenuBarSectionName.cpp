/*
 * Writes section names to JSON as their raw texts and reads them back.
 */
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include "Platform/Coding/Json.h"

#include <string>

namespace vell {

void to_json(nlohmann::json& json, MenuBarSectionName name) { json = std::string(rawValue(name)); }

void from_json(const nlohmann::json& json, MenuBarSectionName& name) {
    // The type is tested first because `get_ref` itself throws on a value that is no string.
    const auto found = json.is_string() ? menuBarSectionName(json.get_ref<const std::string&>()) : std::nullopt;
    if (!found) throw nlohmann::json::type_error::create(302, "no menu-bar section is named " + json.dump(), &json);
    name = *found;
}

}  // namespace vell
