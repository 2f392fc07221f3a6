#pragma once

#include "Vell/URLScheme/SettingsURIRouteContext.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"

#include "Platform/Screens/Screen.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vell::SettingsURIHandler {

// The Zel-bar configuration of a display as the settings routes see it, the stored ones decoded afresh each time
// (unreadable data counts as none stored). With a display UUID: the one stored under that exact text, else the
// initial record for a connected screen's UUID, else none. Without: the one of the display showing the active
// menu bar, else the initial record.
std::optional<DisplayZelBarConfiguration> loadDisplayConfigurations(const RouteContext& context,
                                                                    const std::optional<std::string>& displayUUID);

// The connected screens that have a display UUID, in the platform's order, each with its UUID's text (upper case, as
// the window server writes it).
std::vector<std::pair<Screen, std::string>> screensWithUUIDs(const RouteContext& context);

// The display a URL names, when its text is a UUID (8-4-4-4-12, either case) that a stored configuration or a
// connected screen has exactly; none after a WARNING line otherwise.
std::optional<DisplayZelBarConfiguration> resolveDisplayUUID(const RouteContext& context, const std::string& text);

}  // namespace vell::SettingsURIHandler
