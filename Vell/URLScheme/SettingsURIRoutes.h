#pragma once

#include "Vell/URLScheme/SettingsURIRequest.h"

#include <optional>
#include <string>

namespace vell::SettingsURIHandler {

// The settings routes of the URL scheme. No setting key is known to them yet: each logs why it refuses and
// answers false. Main thread only; logs under "SettingsURIHandler".

// Answers a get through its callback or a broadcast.
bool handleGet(const SettingsURIRoute::Get& get);
bool handleSet(const std::string& key, const std::string& value, const std::optional<std::string>& sender,
               const std::optional<std::string>& displayUUID);
bool handleToggle(const std::string& key, const std::optional<std::string>& sender,
                  const std::optional<std::string>& displayUUID);

}  // namespace vell::SettingsURIHandler
