/*
 * Maps each settings key to the name it is stored under, and back. One constexpr table serves both
 * directions: rawValue uses the key's number as an index, while key searches the names. The
 * indexing is right only while the rows follow the numeric order of the Key enumeration, so a
 * compile-time check walks the table and stops the build when a row is out of place. Adding or
 * moving a key therefore means changing the enumeration and this table together.
 */
#include "Vell/Foundation/DefaultsKey.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vell::Defaults {

namespace {

// The strings are the names under which values are stored, so changing one leaves values saved
// under the old name unread. Their spelling does not follow one pattern: some begin in lower case,
// and the name for menuBarSearchPanelFrameWithConfig ends in an underscore, so copy them exactly
// instead of deriving them from the enumerators. kKeyCount fixes the length: too many rows do not
// compile, and too few leave value-initialised entries at the end, with key number 0 and an empty
// name, which the order check rejects.
constexpr std::array<std::pair<Key, std::string_view>, kKeyCount> kRawValues{{
    {Key::showZelIcon, "ShowZelIcon"},
    {Key::zelIcon, "ZelIcon"},
    {Key::customZelIconIsTemplate, "CustomZelIconIsTemplate"},
    {Key::useZelBar, "UseZelBar"},
    {Key::useZelBarOnlyOnNotchedDisplay, "UseZelBarOnlyOnNotchedDisplay"},
    {Key::zelBarLocation, "ZelBarLocation"},
    {Key::zelBarLocationOnHotkey, "ZelBarLocationOnHotkey"},
    {Key::showOnClick, "ShowOnClick"},
    {Key::showOnDoubleClick, "ShowOnDoubleClick"},
    {Key::showOnHover, "ShowOnHover"},
    {Key::showOnScroll, "ShowOnScroll"},
    {Key::autoRehide, "AutoRehide"},
    {Key::simpleMode, "SimpleMode"},
    {Key::showSettingDescriptions, "ShowSettingDescriptions"},
    {Key::autoZenWhileSharingScreen, "AutoZenWhileSharingScreen"},
    {Key::hideDockIconWhenToggling, "HideDockIconWhenToggling"},
    {Key::rehideStrategy, "RehideStrategy"},
    {Key::rehideInterval, "RehideInterval"},
    {Key::tempShowInterval, "TempShowInterval"},
    {Key::displayZelBarConfigurations, "DisplayZelBarConfigurations"},
    {Key::globalDisplayConfiguration, "GlobalDisplayConfiguration"},
    {Key::knownDisplays, "KnownDisplays"},
    {Key::confirmSpacingRelaunch, "ConfirmSpacingRelaunch"},
    {Key::unconfirmedSpacingProfileScope, "UnconfirmedSpacingProfileScope"},
    {Key::spacingApplyMode, "SpacingApplyMode"},
    {Key::hotkeys, "Hotkeys"},
    {Key::enableAlwaysHiddenSection, "EnableAlwaysHiddenSection"},
    {Key::showAllSectionsOnUserDrag, "ShowAllSectionsOnUserDrag"},
    {Key::sectionDividerStyle, "SectionDividerStyle"},
    {Key::hideApplicationMenus, "HideApplicationMenus"},
    {Key::enableSecondaryContextMenu, "EnableSecondaryContextMenu"},
    {Key::enableSecondaryContextMenuQuit, "EnableSecondaryContextMenuQuit"},
    {Key::showOnHoverDelay, "ShowOnHoverDelay"},
    {Key::tooltipDelay, "TooltipDelay"},
    {Key::iconRefreshInterval, "IconRefreshInterval"},
    {Key::showMenuBarTooltips, "ShowMenuBarTooltips"},
    {Key::enableDiagnosticLogging, "EnableDiagnosticLogging"},
    {Key::diagnosticLogMaxSizeMB, "DiagnosticLogMaxSizeMB"},
    {Key::diagnosticLogRetentionDays, "DiagnosticLogRetentionDays"},
    {Key::diagnosticLogRotationInterval, "DiagnosticLogRotationInterval"},
    {Key::useOptionClickToShowAlwaysHiddenSection, "UseOptionClickToShowAlwaysHiddenSection"},
    {Key::useDoubleClickToShowAlwaysHiddenSection, "UseDoubleClickToShowAlwaysHiddenSection"},
    {Key::enableMenuBarItemOverflow, "EnableMenuBarItemOverflow"},
    {Key::useVellBarOnNotchOverflow, "UseVellBarOnNotchOverflow"},
    {Key::useAXClickDelivery, "UseAXClickDelivery"},
    {Key::searchSectionOrder, "SearchSectionOrder"},
    {Key::searchIncludeVisible, "SearchIncludeVisible"},
    {Key::searchIncludeHidden, "SearchIncludeHidden"},
    {Key::searchIncludeAlwaysHidden, "SearchIncludeAlwaysHidden"},
    {Key::moveCursorToRevealedItem, "MoveCursorToRevealedItem"},
    {Key::alwaysUseAppIconForMenuBarItems, "AlwaysUseAppIconForMenuBarItems"},
    {Key::surfaceItemsSeekingAttention, "SurfaceItemsSeekingAttention"},
    {Key::settingsURIEnabled, "SettingsURIEnabled"},
    {Key::globalPreProfileHook, "GlobalPreProfileHook"},
    {Key::globalPostProfileHook, "GlobalPostProfileHook"},
    {Key::automaticArrangementEnabled, "automaticArrangementEnabled"},
    {Key::menuBarItemResolvedNames, "MenuBarItemResolvedNames"},
    {Key::unresponsiveMenuBarItems, "UnresponsiveMenuBarItems"},
    {Key::unresponsiveMenuBarItemsBuild, "UnresponsiveMenuBarItemsBuild"},
    {Key::staleIdentifierMissCounts, "StaleIdentifierMissCounts"},
    {Key::staleIdentifierMissCountsBuild, "StaleIdentifierMissCountsBuild"},
    {Key::newItemsSection, "NewItemsSection"},
    {Key::newItemsPlacementData, "NewItemsPlacementData"},
    {Key::postMoveEventsToWindowOwner, "postMoveEventsToWindowOwner"},
    {Key::discardStrayMoveEvents, "discardStrayMoveEvents"},
    {Key::failFastOnEventWindowMismatch, "failFastOnEventWindowMismatch"},
    {Key::faithfulDragMoves, "faithfulDragMoves"},
    {Key::inputPauseThresholdMs, "inputPauseThresholdMs"},
    {Key::menuBarItemHotkeys, "MenuBarItemHotkeys"},
    {Key::lastSettingsPane, "LastSettingsPane"},
    {Key::hasMigratedPerDisplayZelBar, "hasMigratedPerDisplayZelBar"},
    {Key::hasCompletedFirstLaunch, "hasCompletedFirstLaunch"},
    {Key::hasSeenUpdateConsent, "hasSeenUpdateConsent"},
    {Key::axMessagingTimeout, "axMessagingTimeout"},
    {Key::bulkApplyIdleThresholdMs, "bulkApplyIdleThresholdMs"},
    {Key::bulkApplyIdleWaitCapMs, "bulkApplyIdleWaitCapMs"},
    {Key::enforceConcealedSectionOrder, "enforceConcealedSectionOrder"},
    {Key::profileHotkeys, "ProfileHotkeys"},
    {Key::profileLayoutRepairBuild, "ProfileLayoutRepairBuild"},
    {Key::focusFilterRequestedProfileID, "FocusFilterRequestedProfileID"},
    {Key::menuBarItemTriggers, "MenuBarItemTriggers"},
    {Key::triggerFeatureFlags, "TriggerFeatureFlags"},
    {Key::showTriggerFeatureFlagsAllOffMenuItem, "ShowTriggerFeatureFlagsAllOffMenuItem"},
    {Key::rememberSearchQuery, "RememberSearchQuery"},
    {Key::menuBarSearchPanelFrameWithConfig, "MenuBarSearchPanelFrame_"},
    {Key::menuBarItemCustomNames, "MenuBarItemCustomNames"},
    {Key::menuBarAppearanceConfigurationV2, "MenuBarAppearanceConfigurationV2"},
    {Key::menuBarAppearanceSpaceOverrides, "MenuBarAppearanceSpaceOverrides"},
    {Key::menuBarSpacers, "MenuBarSpacers"},
    {Key::settingsURIWhitelist, "SettingsURIWhitelist"},
    {Key::settingsURISigningIdentities, "SettingsURISigningIdentities"},
    {Key::hasSeenOnboarding, "hasSeenOnboarding"},
}};

// Every key sits at its own position, so a key's raw value is found by index.
constexpr bool isInKeyOrder() {
    for (std::size_t index = 0; index < kRawValues.size(); ++index) {
        // Row 0 must hold the key numbered 0, row 1 the key numbered 1, and so on. If the first
        // two rows were swapped, index 0 would hold zelIcon, whose number is 1, and the answer
        // would be false.
        if (static_cast<std::size_t>(kRawValues[index].first) != index) return false;
    }
    return true;
}
// Runs during compilation, so a misplaced row cannot reach a running program, where it would make
// one setting read and write under another's name. It compares positions only; the names must also
// be kept distinct, because the reverse lookup stops at the first match.
static_assert(isInKeyOrder());

}  // namespace

// Takes constant time and does no range check: `key` must be a declared enumerator, since a larger
// number cast to Key would index past the end. The view points at a string literal, so it stays
// valid for the whole run.
std::string_view rawValue(Key key) { return kRawValues[static_cast<std::size_t>(key)].second; }

// The parameter hides the function rawValue inside this body, so the search compares against the
// table's strings directly.
std::optional<Key> key(std::string_view rawValue) {
    // Goes through the rows from the start and matches the full name, case included: "UseZelBar"
    // is found at index 3 and gives Key::useZelBar, while "useZelBar" finds nothing. A name that
    // merely begins with a stored one, such as "MenuBarSearchPanelFrame_" with more text after it,
    // does not match either.
    const auto found = std::find_if(kRawValues.begin(), kRawValues.end(),
                                    [rawValue](const auto& entry) { return entry.second == rawValue; });
    // Must come before the dereference below, as end() refers to no row; unknown and empty names
    // leave here.
    if (found == kRawValues.end()) return std::nullopt;
    return found->first;
}

}  // namespace vell::Defaults
