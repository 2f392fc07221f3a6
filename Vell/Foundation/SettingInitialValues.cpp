/*
 * Holds the initial values of settings in one table and finds them by key. The table is built at
 * the first lookup and only read afterwards. A key without an entry gives none, and effectiveValue
 * in the header dereferences the result, so it may be used only with keys listed here.
 */
#include "Vell/Foundation/SettingInitialValues.h"

#include <cstdint>
#include <utility>

namespace vell::Defaults {

namespace {

struct InitialValue {
    Key key;
    PlistValue value;
};

const std::vector<InitialValue>& initialValues() {
    // The type of each value matters as much as the value: effectiveValue reads it as the type its
    // caller names, so intervals are written as doubles (15.0, not 15) and the strategy as a
    // 64-bit integer.
    static const std::vector<InitialValue> values = {
        {Key::autoRehide, true},
        {Key::showOnClick, true},
        {Key::showOnDoubleClick, true},
        {Key::showOnHover, false},
        {Key::showOnScroll, true},
        {Key::useZelBarOnlyOnNotchedDisplay, false},
        {Key::hideApplicationMenus, true},
        {Key::hideDockIconWhenToggling, false},
        {Key::enableAlwaysHiddenSection, false},
        {Key::useOptionClickToShowAlwaysHiddenSection, true},
        {Key::useDoubleClickToShowAlwaysHiddenSection, true},
        {Key::enableSecondaryContextMenu, true},
        {Key::showAllSectionsOnUserDrag, true},
        {Key::showMenuBarTooltips, false},
        {Key::enableDiagnosticLogging, false},
        {Key::customZelIconIsTemplate, false},
        {Key::showZelIcon, true},
        {Key::zelBarLocationOnHotkey, false},
        {Key::enableMenuBarItemOverflow, true},
        {Key::useVellBarOnNotchOverflow, true},
        {Key::searchIncludeVisible, true},
        {Key::searchIncludeHidden, true},
        {Key::searchIncludeAlwaysHidden, true},
        {Key::moveCursorToRevealedItem, false},
        {Key::rehideInterval, 15.0},       // seconds
        {Key::tempShowInterval, 0.0},      // seconds
        {Key::showOnHoverDelay, 0.2},      // seconds
        {Key::tooltipDelay, 0.5},          // seconds
        {Key::iconRefreshInterval, 0.25},  // seconds
        {Key::rehideStrategy, std::int64_t{0}},  // smart
    };
    return values;
}

}  // namespace

std::optional<PlistValue> initialValue(Key key) {
    // The first match wins, so a second entry for the same key would have no effect.
    for (const InitialValue& entry : initialValues()) {
        if (entry.key == key) return entry.value;
    }
    return std::nullopt;
}

}  // namespace vell::Defaults
