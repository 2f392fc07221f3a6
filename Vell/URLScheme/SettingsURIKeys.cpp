/*
 * Holds the tables of setting names a URL may use and looks names up in them. A name is either
 * global, tied to one defaults key, or per display, with a value type and a display scope; number
 * settings also have a range. The lookups scan constant arrays by exact, case-sensitive name and
 * give null or none for an unknown one. The tables never change, so returned pointers and spans
 * stay valid.
 */
#include "Vell/URLScheme/SettingsURIKeys.h"

#include <algorithm>

namespace vell::SettingsURIHandler {

namespace {

using Key = Defaults::Key;

// keyKind reports the kind in the third column as it stands, so it has to agree with the type of
// the setting behind the defaults key.
constexpr GlobalKey kGlobalKeys[] = {
    {"autoRehide", Key::autoRehide, KeyKind::boolean},
    {"showOnClick", Key::showOnClick, KeyKind::boolean},
    {"showOnDoubleClick", Key::showOnDoubleClick, KeyKind::boolean},
    {"showOnHover", Key::showOnHover, KeyKind::boolean},
    {"showOnScroll", Key::showOnScroll, KeyKind::boolean},
    {"useZelBarOnlyOnNotchedDisplay", Key::useZelBarOnlyOnNotchedDisplay, KeyKind::boolean},
    {"hideApplicationMenus", Key::hideApplicationMenus, KeyKind::boolean},
    {"hideDockIconWhenToggling", Key::hideDockIconWhenToggling, KeyKind::boolean},
    {"enableAlwaysHiddenSection", Key::enableAlwaysHiddenSection, KeyKind::boolean},
    {"useOptionClickToShowAlwaysHiddenSection", Key::useOptionClickToShowAlwaysHiddenSection, KeyKind::boolean},
    {"useDoubleClickToShowAlwaysHiddenSection", Key::useDoubleClickToShowAlwaysHiddenSection, KeyKind::boolean},
    {"enableSecondaryContextMenu", Key::enableSecondaryContextMenu, KeyKind::boolean},
    {"showAllSectionsOnUserDrag", Key::showAllSectionsOnUserDrag, KeyKind::boolean},
    {"showMenuBarTooltips", Key::showMenuBarTooltips, KeyKind::boolean},
    {"enableDiagnosticLogging", Key::enableDiagnosticLogging, KeyKind::boolean},
    {"customZelIconIsTemplate", Key::customZelIconIsTemplate, KeyKind::boolean},
    {"showZelIcon", Key::showZelIcon, KeyKind::boolean},
    {"zelBarLocationOnHotkey", Key::zelBarLocationOnHotkey, KeyKind::boolean},
    {"enableMenuBarItemOverflow", Key::enableMenuBarItemOverflow, KeyKind::boolean},
    {"useVellBarOnNotchOverflow", Key::useVellBarOnNotchOverflow, KeyKind::boolean},
    {"searchIncludeVisible", Key::searchIncludeVisible, KeyKind::boolean},
    {"searchIncludeHidden", Key::searchIncludeHidden, KeyKind::boolean},
    {"searchIncludeAlwaysHidden", Key::searchIncludeAlwaysHidden, KeyKind::boolean},
    {"moveCursorToRevealedItem", Key::moveCursorToRevealedItem, KeyKind::boolean},
    {"rehideInterval", Key::rehideInterval, KeyKind::number},
    {"tempShowInterval", Key::tempShowInterval, KeyKind::number},
    {"showOnHoverDelay", Key::showOnHoverDelay, KeyKind::number},
    {"tooltipDelay", Key::tooltipDelay, KeyKind::number},
    {"iconRefreshInterval", Key::iconRefreshInterval, KeyKind::number},
    {"rehideStrategy", Key::rehideStrategy, KeyKind::enumeration},
};

using Scope = PerDisplayScope::Kind;
using Value = PerDisplayKey::Value;

// These names must stay distinct from those in kGlobalKeys: keyKind looks there first, so a shared
// name would be reported as global and not as per display.
constexpr PerDisplayKey kPerDisplayKeys[] = {
    {"useZelBar", Value::boolean, Scope::activeDisplay, true},
    {"useVellBarForAlwaysHidden", Value::boolean, Scope::allNonZelBarDisplays, true},
    {"zelBarLocation", Value::zelBarLocation, Scope::allEnabledDisplays, false},
    {"alwaysShowHiddenItems", Value::boolean, Scope::allNonZelBarDisplays, true},
    {"zelBarLayout", Value::zelBarLayout, Scope::allEnabledDisplays, false},
    {"gridColumns", Value::gridColumns, Scope::allEnabledDisplays, false},
};

struct ClampRange {
    std::string_view uriKey;
    std::pair<double, double> range;
};

// Lowest and highest value of a setting. The five number rows of kGlobalKeys are covered; a new
// one needs a row here too, or clampRange gives none for it.
constexpr ClampRange kClampRanges[] = {
    {"rehideInterval", {1.0, 300.0}},  {"tempShowInterval", {0.0, 30.0}}, {"showOnHoverDelay", {0.0, 5.0}},
    {"tooltipDelay", {0.0, 5.0}},      {"iconRefreshInterval", {0.0, 1.0}},
};

}  // namespace

std::span<const GlobalKey> globalKeys() { return kGlobalKeys; }
std::span<const PerDisplayKey> perDisplayKeys() { return kPerDisplayKeys; }

const GlobalKey* globalKey(std::string_view uriKey) {
    const auto found = std::ranges::find(kGlobalKeys, uriKey, &GlobalKey::uriKey);
    // find over an array returns a plain pointer, so a hit is the address of the row itself, and
    // the end pointer has to be turned into null.
    return found == std::end(kGlobalKeys) ? nullptr : found;
}

const PerDisplayKey* perDisplayKey(std::string_view uriKey) {
    const auto found = std::ranges::find(kPerDisplayKeys, uriKey, &PerDisplayKey::uriKey);
    return found == std::end(kPerDisplayKeys) ? nullptr : found;
}

// For example, tooltipDelay gives number, gridColumns gives perDisplay, and gridcolumns, spelled
// without the capital, gives none.
std::optional<KeyKind> keyKind(std::string_view uriKey) {
    if (const GlobalKey* key = globalKey(uriKey)) return key->kind;
    if (perDisplayKey(uriKey)) return KeyKind::perDisplay;
    return std::nullopt;
}

// None means that no range is recorded, not that the name is unknown: showOnClick and gridColumns
// give none as well. The bounds are handed out and not applied here; held to those of
// rehideInterval, 0 becomes 1 and 500 becomes 300.
std::optional<std::pair<double, double>> clampRange(std::string_view uriKey) {
    const auto found = std::ranges::find(kClampRanges, uriKey, &ClampRange::uriKey);
    if (found == std::end(kClampRanges)) return std::nullopt;
    return found->range;
}

}  // namespace vell::SettingsURIHandler
