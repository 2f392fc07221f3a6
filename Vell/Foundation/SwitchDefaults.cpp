/*
 * Looks up a switch's starting value by scanning a short constant table. The result has three
 * states: true, false, or none for a key without a row. A caller must therefore test for presence
 * before reading the value: showOnHover yields a present false, not an empty result.
 */
#include "Vell/Foundation/SwitchDefaults.h"

#include <utility>

namespace vell::Defaults {

namespace {

// Having a row is what makes a key count as a switch here; the scan stops at the first match.
constexpr std::pair<Key, bool> kInitialSwitchValues[] = {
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
};

}  // namespace

std::optional<bool> initialSwitchValue(Key key) {
    for (const auto& [switchKey, value] : kInitialSwitchValues) {
        if (switchKey == key) return value;
    }
    return std::nullopt;
}

}  // namespace vell::Defaults
