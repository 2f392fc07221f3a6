/*
 * Finds the Zel-bar configuration a settings route works on by joining two sources: the records
 * stored in the defaults, keyed by display UUID text, and the screens connected now.
 * resolveDisplayUUID checks the text from a URL and hands it to loadDisplayConfigurations, which
 * tries the stored records before the screens. Nothing is cached or written here.
 */
#include "Vell/URLScheme/SettingsURIDisplays.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/URLScheme/SettingsURIHandlerLog.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"

#include <algorithm>

namespace vell::SettingsURIHandler {

namespace {

DisplayConfigurations storedConfigurations(const UserDefaults& defaults) {
    const auto data = defaults.dataValue(Defaults::rawValue(Defaults::Key::displayZelBarConfigurations));
    if (!data) return {};
    try {
        return decodeDisplayConfigurations(*data).entries;
    } catch (const SettingsDecodingError&) {
        // An empty map lets the lookups go on to their fallbacks instead of the exception reaching
        // the route.
        return {};
    }
}

std::optional<std::string> uuidText(const Bridging& bridging, DisplayID display) {
    const auto uuid = bridging.getDisplayUUID(display);
    return uuid ? std::optional(uuid->string()) : std::nullopt;
}

bool isConnectedScreen(const RouteContext& context, const std::string& displayUUID) {
    return std::ranges::any_of(screensWithUUIDs(context), [&](const auto& screen) { return screen.second == displayUUID; });
}

}  // namespace

std::vector<std::pair<Screen, std::string>> screensWithUUIDs(const RouteContext& context) {
    std::vector<std::pair<Screen, std::string>> screens;
    for (const Screen& screen : context.screens.screens()) {
        if (auto uuid = uuidText(context.bridging, screen.displayID)) screens.emplace_back(screen, std::move(*uuid));
    }
    return screens;
}

std::optional<DisplayZelBarConfiguration> loadDisplayConfigurations(const RouteContext& context,
                                                                    const std::optional<std::string>& displayUUID) {
    const DisplayConfigurations stored = storedConfigurations(context.defaults);
    const auto storedFor = [&](const std::string& uuid) -> std::optional<DisplayZelBarConfiguration> {
        const auto found = stored.find(uuid);
        return found == stored.end() ? std::nullopt : std::optional(found->second);
    };
    if (displayUUID) {
        // The stored record comes first, so a display that is unplugged still resolves if it has
        // one.
        if (const auto configuration = storedFor(*displayUUID)) return configuration;
        if (isConnectedScreen(context, *displayUUID)) return DisplayZelBarConfiguration{};
        return std::nullopt;
    }
    const auto active = uuidText(context.bridging, context.bridging.getActiveMenuBarDisplayID());
    // This branch never returns none: an active display without a UUID or without a record gives
    // the default configuration.
    return (active ? storedFor(*active) : std::nullopt).value_or(DisplayZelBarConfiguration{});
}

std::optional<DisplayZelBarConfiguration> resolveDisplayUUID(const RouteContext& context, const std::string& text) {
    if (!UUID::parse(text)) {
        diagLog().warning("Settings URI: Invalid display UUID format '" + text + "'");
        return std::nullopt;
    }
    // The text is looked up as written, not in its parsed form. A lower-case spelling of a
    // connected screen's UUID passes the format check, yet differs from the upper-case text and
    // ends as unknown unless a record is stored under it.
    auto configuration = loadDisplayConfigurations(context, text);
    if (!configuration) diagLog().warning("Settings URI: Unknown display UUID '" + text + "'");
    return configuration;
}

}  // namespace vell::SettingsURIHandler
