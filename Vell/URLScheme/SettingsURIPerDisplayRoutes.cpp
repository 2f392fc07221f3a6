/*
 * Carries out the set and toggle routes for per-display keys by announcing the change: nothing
 * here writes a setting, and the outcome is one perDisplaySettingsDidChangeViaURI notice holding
 * the key, a scope and one further entry. A set parses its text into that entry, while a toggle
 * sends a bare request to flip. The scope is the named display once it has been resolved, or else
 * the key's default scope. Each refusal comes before the post, so a false result means that no
 * notice went out.
 */
#include "Vell/URLScheme/SettingsURIPerDisplayRoutes.h"

#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/URLScheme/SettingsURIDisplays.h"
#include "Vell/URLScheme/SettingsURIHandlerLog.h"
#include "Vell/URLScheme/SettingsURIValues.h"
#include "Vell/Vocabulary/ZelBarLayout.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

namespace vell::SettingsURIHandler {

namespace {

using Value = PerDisplayKey::Value;

// A per-display value as the notice carries it, and as the log line names it.
struct PerDisplayValue {
    std::string entry;  // "value" for a Boolean, "stringValue" otherwise
    PlistValue value;
    std::string text;  // the Boolean, the case name or the count
};

// The key's value kind picks the parser, and text it cannot read is logged and gives none. A
// Boolean stays a Boolean, but the enumerations and the column count travel as decimal text: a
// layout with raw value 2 is sent as "2" under "stringValue", while `text` holds its case name for
// the log.
std::optional<PerDisplayValue> parsePerDisplayValue(const PerDisplayKey& key, const std::string& value) {
    const std::string name(key.uriKey);
    switch (key.value) {
        case Value::boolean:
            if (const auto parsed = parseBool(value)) {
                return PerDisplayValue{"value", *parsed, *parsed ? "true" : "false"};
            }
            diagLog().warning("Settings URI: Invalid boolean value '" + value + "' for " + name);
            return std::nullopt;
        case Value::zelBarLocation:
            if (const auto location = zelBarLocation(std::string_view(value))) {
                return PerDisplayValue{"stringValue", std::to_string(static_cast<int>(*location)),
                                       std::string(caseName(*location))};
            }
            diagLog().warning("Settings URI: Invalid zelBarLocation value '" + value +
                              "'. Valid: dynamic, mousePointer, zelIcon, leftAligned, rightAligned (or 0-4)");
            return std::nullopt;
        case Value::zelBarLayout:
            if (const auto layout = zelBarLayout(std::string_view(value))) {
                return PerDisplayValue{"stringValue", std::to_string(static_cast<int>(*layout)),
                                       std::string(caseName(*layout))};
            }
            diagLog().warning("Settings URI: Invalid zelBarLayout value '" + value +
                              "'. Valid: horizontal, vertical, grid (or 0, 1, 2)");
            return std::nullopt;
        case Value::gridColumns:
            if (const auto columns = parseGridColumns(value)) {
                return PerDisplayValue{"stringValue", std::to_string(*columns), std::to_string(*columns)};
            }
            diagLog().warning("Settings URI: Invalid gridColumns value '" + value + "'");
            return std::nullopt;
    }
    // Reached only when `key.value` holds none of the enumerators, as each case above returns;
    // callers treat it like unreadable text.
    return std::nullopt;
}

// The name of the third entry tells an observer how to read the change: "value", "stringValue" or
// "toggle". It has to differ from "key" and "scope", which share the dictionary with it.
void postPerDisplayChange(const RouteContext& context, const PerDisplayKey& key, const PerDisplayScope& scope,
                          std::string entry, PlistValue value) {
    context.center.post(std::string(notificationNames::perDisplaySettingsDidChangeViaURI),
                        PlistDictionary{{"key", std::string(key.uriKey)},
                                        {"scope", scopeText(scope)},
                                        {std::move(entry), std::move(value)}});
}

// How the success lines name a default scope.
std::string defaultScopeText(PerDisplayScope::Kind scope) {
    switch (scope) {
        case PerDisplayScope::Kind::activeDisplay: return "active display";
        case PerDisplayScope::Kind::allEnabledDisplays: return "all enabled displays";
        case PerDisplayScope::Kind::allNonZelBarDisplays: return "all non-ZelBar displays";
        // A default scope carries no display to name, so this kind has no wording of its own and
        // takes the fallback below.
        case PerDisplayScope::Kind::specificDisplay: break;
    }
    return "active display";
}

// The display is resolved before the value is parsed, so a set that has both wrong is refused for
// its display and its value is never looked at.
bool setPerDisplaySetting(const RouteContext& context, const PerDisplayKey& key, const std::string& value,
                          const std::string& displayUUID) {
    if (!resolveDisplayUUID(context, displayUUID)) return false;
    auto parsed = parsePerDisplayValue(key, value);
    if (!parsed) return false;
    // Only the value is moved out of `parsed`; its text has to survive the post for the log line
    // that follows.
    postPerDisplayChange(context, key, {PerDisplayScope::Kind::specificDisplay, displayUUID}, parsed->entry,
                         std::move(parsed->value));
    diagLog().info("Settings URI: Set " + std::string(key.uriKey) + " = " + parsed->text + " on display " + displayUUID);
    return true;
}

}  // namespace

bool setPerDisplaySettingInDefaultScope(const RouteContext& context, const PerDisplayKey& key, const std::string& value,
                                        const std::optional<std::string>& displayUUID) {
    // An empty display counts as none, so "display=" reaches the default scope just as leaving the
    // item out does.
    if (displayUUID && !displayUUID->empty()) return setPerDisplaySetting(context, key, value, *displayUUID);
    auto parsed = parsePerDisplayValue(key, value);
    if (!parsed) return false;
    postPerDisplayChange(context, key, {key.defaultScope, {}}, parsed->entry, std::move(parsed->value));
    diagLog().info("Settings URI: Set " + std::string(key.uriKey) + " = " + parsed->text + " on " +
                   defaultScopeText(key.defaultScope));
    return true;
}

bool togglePerDisplaySetting(const RouteContext& context, const PerDisplayKey& key,
                             const std::optional<std::string>& displayUUID) {
    const bool namesDisplay = displayUUID && !displayUUID->empty();
    // A named display must resolve even for a key that cannot toggle, so this refusal comes ahead
    // of the one for the key.
    if (namesDisplay && !resolveDisplayUUID(context, *displayUUID)) return false;
    if (!key.toggles) {
        diagLog().warning("Settings URI: Toggle not supported for '" + std::string(key.uriKey) + "'");
        return false;
    }
    const PerDisplayScope scope = namesDisplay ? PerDisplayScope{PerDisplayScope::Kind::specificDisplay, *displayUUID}
                                               : PerDisplayScope{key.defaultScope, {}};
    // The current state is not read here, so the notice carries a constant true that means "flip",
    // not the new value. With a scope of several displays there may be no single old value, and
    // the log line therefore names none.
    postPerDisplayChange(context, key, scope, "toggle", true);
    diagLog().info("Settings URI: Toggled " + std::string(key.uriKey) + " on " +
                   (namesDisplay ? "display " + *displayUUID : defaultScopeText(key.defaultScope)));
    return true;
}

}  // namespace vell::SettingsURIHandler
