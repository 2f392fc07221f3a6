#pragma once

#include "Platform/Coding/Json.h"
#include "Vell/URLScheme/SettingsURIRouteContext.h"

#include <optional>
#include <string>

namespace vell {

struct Screen;

}  // namespace vell

namespace vell::SettingsURIHandler {

// The replies of the get route, as JSON objects (their keys sorted, as they are written): a success envelope
// {"requestId", "status": "success", "data"} with "key" for the version and single settings, or an error
// {"requestId", "status": "error", "error", "details"}. Settings read as the models have them: the stored value of
// the key's kind, else the one the models start from.

nlohmann::json makeGetResponse(const RouteContext& context, const std::string& key,
                               const std::optional<std::string>& displayUUID, const std::string& requestId);
nlohmann::json makeErrorResponse(const std::string& requestId, const std::string& error,
                                 const std::optional<std::string>& details = std::nullopt);

// A setting's description by its kind; none for a key of no kind or a display the lookup does not know.
std::optional<nlohmann::json> settingValue(const RouteContext& context, const std::string& key,
                                           const std::optional<std::string>& displayUUID);
nlohmann::json allSettingsResponse(const RouteContext& context, const std::string& requestId);
nlohmann::json displaysResponse(const RouteContext& context, const std::string& requestId);
nlohmann::json displayResponse(const RouteContext& context, const std::string& displayUUID,
                               const std::string& requestId);
nlohmann::json displayInfo(const RouteContext& context, const Screen& screen, const std::string& displayUUID);

}  // namespace vell::SettingsURIHandler
