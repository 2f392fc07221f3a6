#pragma once

#include "Vell/URLScheme/SettingsURIRequest.h"
#include "Vell/URLScheme/SettingsURIRouteContext.h"

#include <optional>
#include <string>

namespace vell::SettingsURIHandler {

// The settings routes of the URL scheme, for requests that passed the switch and the sender check. A global
// setting is written straight into the settings domain and announced as "com.dravik.Vell.settingsDidChangeViaURI"
// (the models take it on a later turn of the main loop); a per-display one is only announced, as
// "com.dravik.Vell.perDisplaySettingsDidChangeViaURI", for the display settings manager to apply. Each answers
// whether it wrote or announced the change; a refusal is a WARNING line and leaves everything as it was. Main
// thread only; logs under "SettingsURIHandler".

// Answers a get through its callback (opened in any scheme but those that reach this Mac's own files or pages,
// the reply as one more "data" query item) or a broadcast of an acknowledgement only. An error reply delivered
// counts as success.
bool handleGet(const RouteContext& context, const SettingsURIRoute::Get& get);
bool handleSet(const RouteContext& context, const std::string& key, const std::string& value,
               const std::optional<std::string>& sender, const std::optional<std::string>& displayUUID);
// Flips a Boolean setting: the stored value, else the one the settings models start from.
bool handleToggle(const RouteContext& context, const std::string& key, const std::optional<std::string>& sender,
                  const std::optional<std::string>& displayUUID);

}  // namespace vell::SettingsURIHandler
