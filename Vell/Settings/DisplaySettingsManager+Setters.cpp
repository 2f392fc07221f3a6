/*
 * Turns each setter into a small change function and applies it to one named display, to the
 * active display or to the connected displays a scope selects. All three ways end in
 * updateConfiguration, which edits a copy of the display's entry and assigns the whole map.
 * Changes announced from outside enter at handleExternalChange, which turns away unknown displays,
 * and apply then picks the same public setters that other callers use.
 */
#include "Vell/Settings/DisplaySettingsManager.h"
#include "Vell/Vocabulary/PerDisplayChange.h"

#include <algorithm>

// The per-display setters and the changes the settings URL scheme announces. Each store is an assignment of
// `configurations` of its own, so a scope setter that changes several displays writes, and runs the spacing
// reaction, once per display.

namespace vell {

namespace {

using Kind = PerDisplayScope::Kind;
using Change = std::function<void(DisplayZelBarConfiguration&)>;

// The value is captured by copy, so the returned function stays valid after this call and can be
// applied to several displays.
Change settingUseZelBar(bool value) {
    return [value](DisplayZelBarConfiguration& configuration) { configuration.useZelBar = value; };
}
// A toggle reads the entry it is given, so with several displays each one flips from its own value
// rather than all taking a common one.
const Change togglingUseZelBar = [](DisplayZelBarConfiguration& configuration) {
    configuration.useZelBar = !configuration.useZelBar;
};
Change settingAlwaysHiddenInBar(bool value) {
    return [value](DisplayZelBarConfiguration& configuration) { configuration.useVellBarForAlwaysHidden = value; };
}
const Change togglingAlwaysHiddenInBar = [](DisplayZelBarConfiguration& configuration) {
    configuration.useVellBarForAlwaysHidden = !configuration.useVellBarForAlwaysHidden;
};
Change settingAlwaysShowHiddenItems(bool value) {
    return [value](DisplayZelBarConfiguration& configuration) { configuration.alwaysShowHiddenItems = value; };
}
const Change togglingAlwaysShowHiddenItems = [](DisplayZelBarConfiguration& configuration) {
    configuration.alwaysShowHiddenItems = !configuration.alwaysShowHiddenItems;
};
Change settingLocation(ZelBarLocation location) {
    return [location](DisplayZelBarConfiguration& configuration) { configuration.zelBarLocation = location; };
}
Change settingLayout(ZelBarLayout layout) {
    return [layout](DisplayZelBarConfiguration& configuration) { configuration.zelBarLayout = layout; };
}
Change settingColumns(std::int64_t columns) {
    // Limited once, when the change is made, so the named and the scope setter share the range: 1
    // becomes 2, 15 becomes 10 and 4 stays 4.
    return [columns = std::clamp<std::int64_t>(columns, 2, 10)](DisplayZelBarConfiguration& configuration) {
        configuration.gridColumns = columns;
    };
}

constexpr std::string_view kToggleWarning = "Cannot toggle Vell Bar — no active menu bar display UUID";
constexpr std::string_view kSetWarning = "Cannot set useZelBar — no active menu bar display UUID";

}  // namespace

void DisplaySettingsManager::updateConfiguration(const std::string& displayUUID, const Change& change) {
    DisplayZelBarConfiguration entry = configuration(displayUUID);
    change(entry);
    // The map is copied and assigned as a whole because the assignment is what stores it and
    // informs the rest. Indexing adds an entry for a display that had none, filled from what
    // configuration() returned plus the change.
    DisplayConfigurations updated = configurations();
    updated[displayUUID] = entry;
    setConfigurations(std::move(updated));
}

void DisplaySettingsManager::updateActiveDisplay(std::string_view warning, const Change& change) {
    const auto uuid = activeDisplayUUID();
    // Without an active display there is no entry to change, so the request is dropped with the
    // caller's warning.
    if (!uuid) {
        diagLog_.warning(std::string(warning));
        return;
    }
    updateConfiguration(*uuid, change);
}

void DisplaySettingsManager::updateScope(std::string_view operation, const PerDisplayScope& scope, Kind supported,
                                         const Change& change) {
    // Each scope setter supports a single kind of scope. Another kind changes nothing and leaves a
    // debug line that names the operation.
    if (scope.kind != supported) {
        diagLog_.debug(std::string(operation) + " not implemented for scope " + description(scope));
        return;
    }
    // The supported kind also gives the filter: allEnabledDisplays picks displays whose useZelBar
    // is true, otherwise those where it is false. With A true and B false, setting the grid
    // columns reaches A and toggling alwaysShowHiddenItems reaches B. Stored displays that are not
    // connected are left out. The changes passed in do not touch useZelBar, so the selection does
    // not shift during the loop.
    const bool wantsZelBar = supported == Kind::allEnabledDisplays;
    for (const ConnectedDisplay& display : connectedDisplays()) {
        if (configuration(display.uuid).useZelBar == wantsZelBar) updateConfiguration(display.uuid, change);
    }
}

void DisplaySettingsManager::toggleUseZelBar(const std::string& displayUUID) {
    updateConfiguration(displayUUID, togglingUseZelBar);
}
// Instead of a scope form, useZelBar has one for the active display, since the scopes themselves
// select displays by this value.
void DisplaySettingsManager::toggleZelBarForActiveDisplay() { updateActiveDisplay(kToggleWarning, togglingUseZelBar); }
void DisplaySettingsManager::setUseZelBar(bool value, const std::string& displayUUID) {
    updateConfiguration(displayUUID, settingUseZelBar(value));
}
void DisplaySettingsManager::setUseZelBarForActiveDisplay(bool value) {
    updateActiveDisplay(kSetWarning, settingUseZelBar(value));
}

void DisplaySettingsManager::toggleUseVellBarForAlwaysHidden(const std::string& displayUUID) {
    updateConfiguration(displayUUID, togglingAlwaysHiddenInBar);
}
// Reaches the connected displays with useZelBar off; on the others the setting keeps its value.
// The scope forms for alwaysShowHiddenItems follow the same rule.
void DisplaySettingsManager::toggleUseVellBarForAlwaysHidden(const PerDisplayScope& scope) {
    updateScope("toggleUseVellBarForAlwaysHidden", scope, Kind::allNonZelBarDisplays, togglingAlwaysHiddenInBar);
}
void DisplaySettingsManager::setUseVellBarForAlwaysHidden(bool value, const std::string& displayUUID) {
    updateConfiguration(displayUUID, settingAlwaysHiddenInBar(value));
}
void DisplaySettingsManager::setUseVellBarForAlwaysHidden(bool value, const PerDisplayScope& scope) {
    updateScope("setUseVellBarForAlwaysHidden", scope, Kind::allNonZelBarDisplays, settingAlwaysHiddenInBar(value));
}

void DisplaySettingsManager::setZelBarLocation(ZelBarLocation location, const std::string& displayUUID) {
    updateConfiguration(displayUUID, settingLocation(location));
}
// Location, layout and grid columns take the opposite scope: the connected displays with useZelBar
// on.
void DisplaySettingsManager::setZelBarLocation(ZelBarLocation location, const PerDisplayScope& scope) {
    updateScope("setZelBarLocation", scope, Kind::allEnabledDisplays, settingLocation(location));
}

void DisplaySettingsManager::toggleAlwaysShowHiddenItems(const std::string& displayUUID) {
    updateConfiguration(displayUUID, togglingAlwaysShowHiddenItems);
}
void DisplaySettingsManager::toggleAlwaysShowHiddenItems(const PerDisplayScope& scope) {
    updateScope("toggleAlwaysShowHiddenItems", scope, Kind::allNonZelBarDisplays, togglingAlwaysShowHiddenItems);
}
void DisplaySettingsManager::setAlwaysShowHiddenItems(bool value, const std::string& displayUUID) {
    updateConfiguration(displayUUID, settingAlwaysShowHiddenItems(value));
}
void DisplaySettingsManager::setAlwaysShowHiddenItems(bool value, const PerDisplayScope& scope) {
    updateScope("setAlwaysShowHiddenItems", scope, Kind::allNonZelBarDisplays, settingAlwaysShowHiddenItems(value));
}

void DisplaySettingsManager::setZelBarLayout(ZelBarLayout layout, const std::string& displayUUID) {
    updateConfiguration(displayUUID, settingLayout(layout));
}
void DisplaySettingsManager::setZelBarLayout(ZelBarLayout layout, const PerDisplayScope& scope) {
    updateScope("setZelBarLayout", scope, Kind::allEnabledDisplays, settingLayout(layout));
}

void DisplaySettingsManager::setGridColumns(std::int64_t columns, const std::string& displayUUID) {
    updateConfiguration(displayUUID, settingColumns(columns));
}
void DisplaySettingsManager::setGridColumns(std::int64_t columns, const PerDisplayScope& scope) {
    updateScope("setGridColumns", scope, Kind::allEnabledDisplays, settingColumns(columns));
}

void DisplaySettingsManager::handleExternalChange(const Notification& notification) {
    const auto change = readPerDisplayChange(notification.userInfo);
    if (!change) return;
    const std::string* named = change->namedDisplayUUID();
    // A named display is accepted if it has a configuration or is connected, so the settings of a
    // known but unplugged display can still be changed. Without this check updateConfiguration
    // would add an entry for whatever identifier was sent. A change that names no display skips
    // the check and is resolved by its scope.
    if (named && !configurations().contains(*named) &&
        std::ranges::none_of(connectedDisplays(), [&](const ConnectedDisplay& display) { return display.uuid == *named; })) {
        diagLog_.warning("DisplaySettingsManager: Ignoring change for unknown display UUID '" + *named + "'");
        return;
    }
    // A named display's scope prints as the active display, the scope its text parses to.
    std::string message = "DisplaySettingsManager: Received external change for " + change->key + " with scope " +
                          (named ? std::string("activeDisplay") : description(change->scope));
    if (named) message += " (UUID: " + *named + ")";
    diagLog_.debug(message);
    apply(*change);
}

void DisplaySettingsManager::apply(const PerDisplayChange& change) {
    const std::string* named = change.namedDisplayUUID();
    const auto& operation = change.operation;
    // The operation holds one alternative at a time, so at most one of these pointers is set, and
    // the pairs of tests below run one setter at most.
    const auto* toggle = std::get_if<PerDisplayChange::Toggle>(&operation);
    const auto* value = std::get_if<bool>(&operation);
    // The three switches are told apart by key because they share the toggle and bool operations.
    // Location, layout and columns each have a type of their own, which identifies them without
    // the key. A combination that fits no branch, such as a bool under another key, changes
    // nothing.
    if (change.key == "useZelBar") {
        // With no display named, this key goes to the active display without looking at the scope.
        if (toggle) named ? toggleUseZelBar(*named) : toggleZelBarForActiveDisplay();
        if (value) named ? setUseZelBar(*value, *named) : setUseZelBarForActiveDisplay(*value);
    } else if (change.key == "useVellBarForAlwaysHidden") {
        // With no display named, the scope is passed on as it came, and updateScope decides
        // whether this setting supports it.
        if (toggle) named ? toggleUseVellBarForAlwaysHidden(*named) : toggleUseVellBarForAlwaysHidden(change.scope);
        if (value) named ? setUseVellBarForAlwaysHidden(*value, *named) : setUseVellBarForAlwaysHidden(*value, change.scope);
    } else if (change.key == "alwaysShowHiddenItems") {
        if (toggle) named ? toggleAlwaysShowHiddenItems(*named) : toggleAlwaysShowHiddenItems(change.scope);
        if (value) named ? setAlwaysShowHiddenItems(*value, *named) : setAlwaysShowHiddenItems(*value, change.scope);
    } else if (const auto* location = std::get_if<ZelBarLocation>(&operation)) {
        named ? setZelBarLocation(*location, *named) : setZelBarLocation(*location, change.scope);
    } else if (const auto* layout = std::get_if<ZelBarLayout>(&operation)) {
        named ? setZelBarLayout(*layout, *named) : setZelBarLayout(*layout, change.scope);
    } else if (const auto* columns = std::get_if<std::int64_t>(&operation)) {
        // The count arrives here unlimited; setGridColumns brings it into range before it is
        // stored.
        named ? setGridColumns(*columns, *named) : setGridColumns(*columns, change.scope);
    }
}

}  // namespace vell
