#include "Vell/URLScheme/SettingsURIRoutes.h"

#include "Vell/URLScheme/SettingsURIHandlerLog.h"

namespace vell::SettingsURIHandler {

namespace {

void logInvalidKey(const std::string& key) { diagLog().warning("Settings URI: Invalid key '" + key + "'"); }

}  // namespace

bool handleGet(const SettingsURIRoute::Get& get) {
    if (!get.callback && !get.broadcast) {
        diagLog().warning("Settings URI Get: No response mechanism provided - provide callback=<url> or broadcast=true");
        return false;
    }
    diagLog().warning("Settings URI Get: Setting not found or invalid key: " + get.key.value_or("none"));
    return false;
}

bool handleSet(const std::string& key, const std::string& value, const std::optional<std::string>& sender,
               const std::optional<std::string>& displayUUID) {
    diagLog().debug("Settings URI: set request - key=" + key + ", value=" + value + ", sender=" +
                    sender.value_or("unknown") + ", display=" + displayUUID.value_or("none"));
    logInvalidKey(key);
    return false;
}

bool handleToggle(const std::string& key, const std::optional<std::string>& sender,
                  const std::optional<std::string>& displayUUID) {
    diagLog().debug("Settings URI: toggle request - key=" + key + ", sender=" + sender.value_or("unknown") +
                    ", display=" + displayUUID.value_or("none"));
    logInvalidKey(key);
    return false;
}

}  // namespace vell::SettingsURIHandler
