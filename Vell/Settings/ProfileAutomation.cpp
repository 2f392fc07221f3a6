#include "Vell/Settings/ProfileAutomation.h"

#include "Platform/Coding/Json.h"

namespace vell {

namespace {

std::optional<HookScript> hookUnder(const nlohmann::json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || found->is_null()) return std::nullopt;
    return found->get<HookScript>();
}

}  // namespace

void from_json(const nlohmann::json& json, ProfileAutomation& automation) {
    if (!json.is_object()) throw nlohmann::json::type_error::create(302, "hooks must be an object", &json);
    automation.preHook = hookUnder(json, "preHook");
    automation.postHook = hookUnder(json, "postHook");
}

void to_json(nlohmann::json& json, const ProfileAutomation& automation) {
    json = nlohmann::json::object();
    if (automation.preHook) json["preHook"] = *automation.preHook;
    if (automation.postHook) json["postHook"] = *automation.postHook;
}

}  // namespace vell
