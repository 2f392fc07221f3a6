#include "Vell/MenuBar/MenuBarAppearanceManager.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/DefaultsKey.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vell {

namespace {

// Why the stored data is not one JSON object, or nothing when it is.
std::optional<std::string> objectError(const PlistData& data) {
    const auto value = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (value.is_discarded()) return "the data is not valid JSON";
    if (!value.is_object()) return "the data is not a JSON object";
    return std::nullopt;
}

}  // namespace

MenuBarAppearanceManager::MenuBarAppearanceManager(UserDefaults& defaults) : defaults_(defaults) {}

void MenuBarAppearanceManager::loadConfiguration() {
    const struct {
        Defaults::Key key;
        std::string_view failure;
    } stored[] = {
        {Defaults::Key::menuBarAppearanceConfigurationV2, "Error decoding menu bar appearance configuration: "},
        {Defaults::Key::menuBarAppearanceSpaceOverrides, "Error decoding per-Space appearance overrides: "},
    };
    for (const auto& [key, failure] : stored) {
        const auto data = defaults_.dataValue(Defaults::rawValue(key));
        if (!data) continue;
        if (const auto error = objectError(*data)) log_.error(std::string(failure) + *error);
    }
}

}  // namespace vell
