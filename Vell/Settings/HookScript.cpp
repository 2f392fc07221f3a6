#include "Vell/Settings/HookScript.h"

#include "Platform/Coding/Json.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <cmath>

namespace vell {

namespace {

// The JSON library would read a truth value as a number, and any number as a truth value; a stored hook is
// read strictly.
const nlohmann::json& requireKind(const nlohmann::json& json, const char* key, bool (nlohmann::json::*is)() const noexcept,
                                  const char* kind) {
    const nlohmann::json& value = json.at(key);
    if (!(value.*is)()) {
        throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" must be " + kind, &value);
    }
    return value;
}

}  // namespace

void from_json(const nlohmann::json& json, HookScript& hook) {
    hook.path = requireKind(json, "path", &nlohmann::json::is_string, "a string").get<std::string>();
    hook.timeoutSeconds = requireKind(json, "timeoutSeconds", &nlohmann::json::is_number, "a number").get<double>();
    hook.isEnabled = requireKind(json, "isEnabled", &nlohmann::json::is_boolean, "a Boolean").get<bool>();
}

void to_json(nlohmann::json& json, const HookScript& hook) {
    if (!std::isfinite(hook.timeoutSeconds)) throw SettingsEncodingError("a hook's time-out must be a finite number");
    json = {{"path", hook.path}, {"timeoutSeconds", hook.timeoutSeconds}, {"isEnabled", hook.isEnabled}};
}

}  // namespace vell
