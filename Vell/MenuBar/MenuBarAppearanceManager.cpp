/*
 * Decodes the two stored appearance values, one per defaults key, and logs those that fail.
 */
#include "Vell/MenuBar/MenuBarAppearanceManager.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/MenuBar/MenuBarAppearanceCoding.h"

#include <functional>
#include <string>

namespace vell {

MenuBarAppearanceManager::MenuBarAppearanceManager(UserDefaults& defaults) : defaults_(defaults) {}

void MenuBarAppearanceManager::loadConfiguration() {
    // Each entry joins a key to its log prefix and decoder, so one loop serves both forms.
    const struct {
        Defaults::Key key;
        std::string_view failure;
        std::function<void(const PlistData&)> read;
    } stored[] = {
        {Defaults::Key::menuBarAppearanceConfigurationV2, "Error decoding menu bar appearance configuration: ",
         [](const PlistData& data) { static_cast<void>(decodeMenuBarAppearanceConfigurationData(data)); }},
        {Defaults::Key::menuBarAppearanceSpaceOverrides, "Error decoding per-Space appearance overrides: ",
         [](const PlistData& data) { static_cast<void>(decodeMenuBarAppearanceSpaceOverridesData(data)); }},
    };
    for (const auto& [key, failure, read] : stored) {
        const auto data = defaults_.dataValue(Defaults::rawValue(key));
        if (!data) continue;
        // The try sits inside the loop so that a failure under the first key still lets the second
        // be checked. Only SettingsDecodingError is caught; another exception would leave the
        // function.
        try {
            read(*data);
        } catch (const SettingsDecodingError& error) {
            // A string_view cannot be added to a C string, hence the std::string.
            log_.error(std::string(failure) + error.what());
        }
    }
}

}  // namespace vell
