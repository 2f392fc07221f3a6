/*
 * Carries out set and toggle requests for settings named by key. Per-display keys are handed to
 * their own routes; a global key is parsed by its kind, stored in the defaults, announced with
 * settingsDidChangeViaURI and then logged. The store comes before the notice, so an observer that
 * reads the defaults on hearing it finds the new value. A refused request is logged and returns
 * false with nothing stored or posted. The sender serves only the debug line and has no part in
 * the decision.
 */
#include "Vell/URLScheme/SettingsURIRoutes.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/Foundation/SettingInitialValues.h"
#include "Vell/URLScheme/SettingsURIHandlerLog.h"
#include "Vell/URLScheme/SettingsURIKeys.h"
#include "Vell/URLScheme/SettingsURIPerDisplayRoutes.h"
#include "Vell/URLScheme/SettingsURIValues.h"
#include "Vell/Vocabulary/RehideStrategy.h"

#include <algorithm>

namespace vell::SettingsURIHandler {

namespace {

std::string boolText(bool value) { return value ? "true" : "false"; }

void logInvalidKey(const std::string& key) { diagLog().warning("Settings URI: Invalid key '" + key + "'"); }

// Each typed helper below passes a different entry name ("value", "doubleValue" or
// "rawEnumValue"), which tells an observer the type to expect. A new name must not be "key", which
// the dictionary already uses.
void postChange(const RouteContext& context, const std::string& key, std::string entry, PlistValue value) {
    context.center.post(std::string(notificationNames::settingsDidChangeViaURI),
                        PlistDictionary{{"key", key}, {std::move(entry), std::move(value)}});
}

void postBoolChange(const RouteContext& context, const std::string& key, bool value) {
    postChange(context, key, "value", value);
}

void postDoubleChange(const RouteContext& context, const std::string& key, double value) {
    postChange(context, key, "doubleValue", value);
}

void postRawEnumChange(const RouteContext& context, const std::string& key, std::int64_t rawValue) {
    postChange(context, key, "rawEnumValue", rawValue);
}

// The number after the key's clamp (logged when it changed the value) and, for the icon refresh, its snap.
double clampedNumber(const GlobalKey& key, double value) {
    // Meant for keys of the number kind only: the range is dereferenced directly, and handleSet
    // sends no other kind this way.
    const auto [lower, upper] = *clampRange(key.uriKey);
    // With a range of 1 to 10, 12 becomes 10 and 0.5 becomes 1. A NaN would fail the comparison
    // and come out as the upper bound, so non-finite input has to be refused before this point, as
    // setDoubleSetting does.
    const double clamped = std::max(lower, std::min(upper, value));
    if (clamped != value) {
        diagLog().debug("Settings URI: Clamped " + std::string(key.uriKey) + " from " + doubleDescription(value) +
                        " to " + doubleDescription(clamped) + " (range: " + doubleDescription(lower) + "-" +
                        doubleDescription(upper) + ")");
    }
    // The snap follows the clamp and is not part of the debug line above, so the number stored for
    // this key can differ from the one logged there.
    return key.settingsKey == Defaults::Key::iconRefreshInterval ? snappedIconRefreshInterval(clamped) : clamped;
}

bool setDoubleSetting(const RouteContext& context, const GlobalKey& key, const std::string& value) {
    const std::string name(key.uriKey);
    const ParsedNumber parsed = parseNumber(value);
    if (parsed.outcome == ParsedNumber::Outcome::invalid) {
        diagLog().warning("Settings URI: Invalid double value '" + value + "' for " + name);
        return false;
    }
    if (parsed.outcome == ParsedNumber::Outcome::nonFinite) {
        diagLog().warning("Settings URI: Non-finite value '" + value + "' not allowed for " + name);
        return false;
    }
    // From here on the adjusted number is used throughout, so the store, the notice and the log
    // agree even when the URL asked for something else.
    const double stored = clampedNumber(key, parsed.value);
    context.defaults.set(Defaults::rawValue(key.settingsKey), stored);
    postDoubleChange(context, name, stored);
    diagLog().info("Settings URI: Set " + name + " = " + doubleDescription(stored));
    return true;
}

bool setRehideStrategy(const RouteContext& context, const GlobalKey& key, const std::string& value) {
    const auto strategy = rehideStrategyFromURI(value);
    if (!strategy) {
        diagLog().warning("Settings URI: Invalid rehideStrategy value '" + value +
                          "'. Valid: smart (0), timed (1), focusedApp/focused_app (2)");
        return false;
    }
    // Stored as a 64-bit integer, the type the get route reads this setting back with.
    const auto rawValue = static_cast<std::int64_t>(*strategy);
    context.defaults.set(Defaults::rawValue(key.settingsKey), rawValue);
    postRawEnumChange(context, std::string(key.uriKey), rawValue);
    diagLog().info("Settings URI: Set " + std::string(key.uriKey) + " = " + std::string(caseName(*strategy)) + " (" +
                   std::to_string(rawValue) + ")");
    return true;
}

bool setBoolSetting(const RouteContext& context, const GlobalKey& key, const std::string& value) {
    const auto parsed = parseBool(value);
    // This tests whether the text could be read, not the Boolean itself, so a parsed false still
    // goes on to be stored.
    if (!parsed) {
        diagLog().warning("Settings URI: Invalid boolean value '" + value + "'");
        return false;
    }
    context.defaults.set(Defaults::rawValue(key.settingsKey), *parsed);
    postBoolChange(context, std::string(key.uriKey), *parsed);
    diagLog().info("Settings URI: Set " + std::string(key.uriKey) + " = " + boolText(*parsed));
    return true;
}

}  // namespace

bool handleSet(const RouteContext& context, const std::string& key, const std::string& value,
               const std::optional<std::string>& sender, const std::optional<std::string>& displayUUID) {
    diagLog().debug("Settings URI: set request - key=" + key + ", value=" + value + ", sender=" +
                    sender.value_or("unknown") + ", display=" + displayUUID.value_or("none"));
    // The per-display list is asked first, so a name found in both lists would never reach the
    // global settings.
    if (const PerDisplayKey* perDisplay = perDisplayKey(key)) {
        return setPerDisplaySettingInDefaultScope(context, *perDisplay, value, displayUUID);
    }
    const GlobalKey* global = globalKey(key);
    if (!global) {
        logInvalidKey(key);
        return false;
    }
    switch (global->kind) {
        case KeyKind::number: return setDoubleSetting(context, *global, value);
        case KeyKind::enumeration: return setRehideStrategy(context, *global, value);
        // Any kind other than number and enumeration leaves the switch and is parsed as a Boolean.
        case KeyKind::boolean:
        case KeyKind::perDisplay: break;
    }
    return setBoolSetting(context, *global, value);
}

bool handleToggle(const RouteContext& context, const std::string& key, const std::optional<std::string>& sender,
                  const std::optional<std::string>& displayUUID) {
    diagLog().debug("Settings URI: toggle request - key=" + key + ", sender=" + sender.value_or("unknown") +
                    ", display=" + displayUUID.value_or("none"));
    if (const PerDisplayKey* perDisplay = perDisplayKey(key)) {
        return togglePerDisplaySetting(context, *perDisplay, displayUUID);
    }
    const GlobalKey* global = globalKey(key);
    if (!global) {
        logInvalidKey(key);
        return false;
    }
    // Numbers and the rehide strategy have no opposite to flip to, so they are turned away before
    // anything is read or written.
    if (global->kind != KeyKind::boolean) {
        diagLog().warning("Settings URI: Cannot toggle non-boolean key '" + key + "'. Use set action instead.");
        return false;
    }
    // The effective value is used so that a setting never stored flips from the value it starts
    // with: one that starts true and has no stored value is stored as false. Unlike a per-display
    // toggle, the new value is worked out here, and the notice carries it just as a set would.
    const bool old = Defaults::effectiveValue<bool>(global->settingsKey, context.defaults);
    context.defaults.set(Defaults::rawValue(global->settingsKey), !old);
    postBoolChange(context, key, !old);
    diagLog().info("Settings URI: Toggled " + key + " from " + boolText(old) + " to " + boolText(!old));
    return true;
}

}  // namespace vell::SettingsURIHandler
