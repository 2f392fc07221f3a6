/*
 * Builds the JSON that answers a get. makeGetResponse sorts the key into the reserved words (all,
 * displays, display, version) or a single setting, and wraps the outcome in a success or error
 * envelope. Single settings are described with their type and, where they have one, their range or
 * valid cases; display replies instead carry plain values beside facts about the screen. Values
 * are looked up through the route context on each request, and no reply is kept between calls.
 */
#include "Vell/URLScheme/SettingsURIReplies.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/SettingInitialValues.h"
#include "Vell/URLScheme/SettingsURIDisplays.h"
#include "Vell/URLScheme/SettingsURIKeys.h"
#include "Vell/Vocabulary/RehideStrategy.h"

#include <algorithm>
#include <cmath>

namespace vell::SettingsURIHandler {

namespace {

using nlohmann::json;

json successResponse(const std::string& requestId, json data, const std::optional<std::string>& key = std::nullopt) {
    json response = {{"requestId", requestId}, {"status", "success"}, {"data", std::move(data)}};
    if (key) response["key"] = *key;
    return response;
}

// `validValues` maps each case name to its raw value, so a client can offer the choices and send
// back either form.
json enumeration(std::string_view caseName, std::int64_t rawValue, json validValues) {
    return {{"value", caseName}, {"rawValue", rawValue}, {"type", "enum"}, {"validValues", std::move(validValues)}};
}

// A stored number that matches no strategy is still reported, but without "value" and
// "validValues": if 7 had no case, the reply would be {"rawValue": 7, "type": "enum"}. Clients
// therefore cannot count on "value" being there.
json describeStrategy(std::int64_t rawValue) {
    const auto strategy = rehideStrategy(rawValue);
    if (!strategy) return {{"rawValue", rawValue}, {"type", "enum"}};
    return enumeration(caseName(*strategy), rawValue, {{"smart", 0}, {"timed", 1}, {"focusedApp", 2}});
}

json locationCases() {
    // The map is built from the list of all locations, so a case added to that list shows up in
    // the reply without a change here.
    json cases = json::object();
    for (const ZelBarLocation location : kAllZelBarLocations) cases[std::string(caseName(location))] = static_cast<int>(location);
    return cases;
}

json layoutCases() {
    json cases = json::object();
    for (const ZelBarLayout layout : kAllZelBarLayouts) cases[std::string(caseName(layout))] = static_cast<int>(layout);
    return cases;
}

json describePerDisplay(const PerDisplayKey& key, const DisplayZelBarConfiguration& configuration) {
    const std::string_view name = key.uriKey;
    switch (key.value) {
        case PerDisplayKey::Value::boolean: {
            // Boolean keys are told apart by name, and any name other than the first two reads
            // alwaysShowHiddenItems. A new Boolean per-display key needs its own branch here, or
            // it would report that field's value.
            const bool value = name == "useZelBar"                   ? configuration.useZelBar
                               : name == "useVellBarForAlwaysHidden" ? configuration.useVellBarForAlwaysHidden
                                                                     : configuration.alwaysShowHiddenItems;
            return {{"value", value}, {"type", "boolean"}};
        }
        case PerDisplayKey::Value::zelBarLocation:
            return enumeration(caseName(configuration.zelBarLocation), static_cast<int>(configuration.zelBarLocation),
                               locationCases());
        case PerDisplayKey::Value::zelBarLayout:
            return enumeration(caseName(configuration.zelBarLayout), static_cast<int>(configuration.zelBarLayout),
                               layoutCases());
        case PerDisplayKey::Value::gridColumns:
            // The bounds are literals in this reply, so a change to the columns accepted by a set
            // does not reach them by itself.
            return {{"value", configuration.gridColumns}, {"type", "integer"}, {"range", {{"min", 2}, {"max", 10}}}};
    }
    return json::object();
}

json describeGlobal(const RouteContext& context, const GlobalKey& key) {
    switch (key.kind) {
        case KeyKind::boolean:
            return {{"value", Defaults::effectiveValue<bool>(key.settingsKey, context.defaults)}, {"type", "boolean"}};
        case KeyKind::number: {
            // Each key of the number kind needs a range in clampRange, because the result is
            // dereferenced directly.
            const auto [lower, upper] = *clampRange(key.uriKey);
            return {{"value", Defaults::effectiveValue<double>(key.settingsKey, context.defaults)},
                    {"type", "double"},
                    {"range", {{"min", lower}, {"max", upper}}}};
        }
        case KeyKind::enumeration:
            return describeStrategy(Defaults::effectiveValue<std::int64_t>(key.settingsKey, context.defaults));
        // Per-display settings need a display's configuration, which this function does not have;
        // such a key would get the empty object below.
        case KeyKind::perDisplay: break;
    }
    return json::object();
}

// The six per-display settings of a display's record, as the display replies carry them.
void addDisplaySettings(json& info, const DisplayZelBarConfiguration& configuration) {
    // Adds to an object the caller has already begun. The enumerations appear by case name alone
    // here, without the raw values that a single-setting reply gives.
    info["useZelBar"] = configuration.useZelBar;
    info["useVellBarForAlwaysHidden"] = configuration.useVellBarForAlwaysHidden;
    info["zelBarLocation"] = caseName(configuration.zelBarLocation);
    info["alwaysShowHiddenItems"] = configuration.alwaysShowHiddenItems;
    info["zelBarLayout"] = caseName(configuration.zelBarLayout);
    info["gridColumns"] = configuration.gridColumns;
}

json versionData() {
    const Bundle& bundle = Bundle::main();
    return {{"value", bundle.infoString("CFBundleShortVersionString").value_or("unknown")},
            {"build", bundle.infoString("CFBundleVersion").value_or("unknown")}};
}

}  // namespace

json makeErrorResponse(const std::string& requestId, const std::string& error,
                       const std::optional<std::string>& details) {
    json response = {{"requestId", requestId}, {"status", "error"}, {"error", error}};
    if (details) response["details"] = *details;
    return response;
}

// The per-display list decides first, and a failed display lookup ends the search without trying
// the global keys. A global key ignores `displayUUID`. Both kinds of failure return none, so
// makeGetResponse answers them with the same error.
std::optional<json> settingValue(const RouteContext& context, const std::string& key,
                                 const std::optional<std::string>& displayUUID) {
    if (const PerDisplayKey* perDisplay = perDisplayKey(key)) {
        const auto configuration = loadDisplayConfigurations(context, displayUUID);
        if (!configuration) return std::nullopt;
        return describePerDisplay(*perDisplay, *configuration);
    }
    const GlobalKey* global = globalKey(key);
    if (!global) return std::nullopt;
    return describeGlobal(context, *global);
}

json displayInfo(const RouteContext& context, const Screen& screen, const std::string& displayUUID) {
    // Connection is judged by the window server's active list, not by the screen's presence in
    // `screens`, so the two sources may disagree and the reply can still say false.
    const std::vector<DisplayID> active = context.bridging.getActiveDisplayList();
    const auto main = context.screens.mainScreen();
    // With no main screen, "isPrimary" is false for each display. The notch is inferred from the
    // presence of a top left auxiliary area. The casts drop fractions, so a frame of 1470.5 by 956
    // reads "1470x956".
    json info = {
        {"name", screen.localizedName},
        {"isConnected", std::ranges::find(active, screen.displayID) != active.end()},
        {"isPrimary", main && main->displayID == screen.displayID},
        {"hasNotch", screen.auxiliaryTopLeftArea.has_value()},
        {"resolution", std::to_string(static_cast<long long>(screen.frame.width())) + "x" +
                           std::to_string(static_cast<long long>(screen.frame.height()))},
    };
    // When the lookup gives no configuration, a default-constructed one fills in, so the six
    // settings are present in each display's entry.
    addDisplaySettings(info, loadDisplayConfigurations(context, displayUUID).value_or(DisplayZelBarConfiguration{}));
    return info;
}

json allSettingsResponse(const RouteContext& context, const std::string& requestId) {
    json global = json::object();
    for (const GlobalKey& key : globalKeys()) global[std::string(key.uriKey)] = describeGlobal(context, key);
    // Starting from an object rather than a null value makes the reply hold {} when there are no
    // screens; displaysResponse starts from an array for the same reason and gives [].
    json displays = json::object();
    for (const auto& [screen, uuid] : screensWithUUIDs(context)) displays[uuid] = displayInfo(context, screen, uuid);
    return successResponse(requestId, {{"appVersion", versionData()}, {"global", global}, {"displays", displays}});
}

json displaysResponse(const RouteContext& context, const std::string& requestId) {
    json displays = json::array();
    for (const auto& [screen, uuid] : screensWithUUIDs(context)) {
        json info = displayInfo(context, screen, uuid);
        // Entries of an array have no key to identify them, so the UUID goes inside;
        // allSettingsResponse uses it as the key instead.
        info["uuid"] = uuid;
        displays.push_back(std::move(info));
    }
    return successResponse(requestId, {{"displays", displays}});
}

// Tries the present screens first, by exact match of the UUID, then the stored configurations, and
// answers with an error when neither knows the display.
json displayResponse(const RouteContext& context, const std::string& displayUUID, const std::string& requestId) {
    for (const auto& [screen, uuid] : screensWithUUIDs(context)) {
        if (uuid != displayUUID) continue;
        json info = displayInfo(context, screen, uuid);
        info["uuid"] = uuid;
        return successResponse(requestId, std::move(info));
    }
    if (const auto stored = loadDisplayConfigurations(context, displayUUID)) {
        // No screen is at hand to describe, so "isPrimary", "hasNotch" and "resolution" are
        // missing from this form; clients should check "isConnected" before reading them.
        json info = {{"uuid", displayUUID}, {"name", "Disconnected Display"}, {"isConnected", false}};
        addDisplaySettings(info, *stored);
        return successResponse(requestId, std::move(info));
    }
    return makeErrorResponse(requestId, "Display not found", "UUID: " + displayUUID);
}

json makeGetResponse(const RouteContext& context, const std::string& key, const std::optional<std::string>& displayUUID,
                     const std::string& requestId) {
    // The reserved words are compared before any setting is looked up, so a setting given one of
    // these names could not be read through this route.
    if (key == "all") return allSettingsResponse(context, requestId);
    if (key == "displays") return displaysResponse(context, requestId);
    if (key == "display") {
        // Only a missing display is caught here; an empty one goes on to displayResponse and is
        // looked up like any other text.
        if (!displayUUID) return makeErrorResponse(requestId, "Display UUID required", "Provide display=<uuid> when key=display");
        return displayResponse(context, *displayUUID, requestId);
    }
    if (key == "version") {
        json data = versionData();
        // "type" is added for the single reply alone; the "appVersion" entry of the full reply has
        // just the value and the build.
        data["type"] = "string";
        return successResponse(requestId, std::move(data), key);
    }
    if (auto description = settingValue(context, key, displayUUID)) return successResponse(requestId, std::move(*description), key);
    return makeErrorResponse(requestId, "Setting not found or invalid key", "Key: " + key);
}

}  // namespace vell::SettingsURIHandler
