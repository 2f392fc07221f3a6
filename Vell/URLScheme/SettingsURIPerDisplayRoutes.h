#pragma once

#include "Vell/URLScheme/SettingsURIKeys.h"
#include "Vell/URLScheme/SettingsURIRouteContext.h"

#include <optional>
#include <string>

namespace vell::SettingsURIHandler {

// The per-display half of the set and toggle routes: a change announced for the named display, else for the
// key's default scope.
bool setPerDisplaySettingInDefaultScope(const RouteContext& context, const PerDisplayKey& key, const std::string& value,
                                        const std::optional<std::string>& displayUUID);
bool togglePerDisplaySetting(const RouteContext& context, const PerDisplayKey& key,
                             const std::optional<std::string>& displayUUID);

}  // namespace vell::SettingsURIHandler
