#include "Vell/Foundation/DefaultsKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vell {
namespace {

using Defaults::Key;

struct KeyText {
    Key key;
    const char* rawValue;
};

// Every key of the registry with the text it is stored under, character for character.
constexpr KeyText kRegistry[] = {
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
};

TEST(DefaultsKeyTest, EveryKeyIsStoredUnderItsOwnText) {
    static_assert(std::size(kRegistry) == Defaults::kKeyCount);
    std::set<std::string> texts;
    for (const auto& entry : kRegistry) {
        EXPECT_EQ(Defaults::rawValue(entry.key), entry.rawValue);
        EXPECT_EQ(Defaults::key(entry.rawValue), entry.key) << entry.rawValue;
        texts.insert(entry.rawValue);
    }
    EXPECT_EQ(texts.size(), Defaults::kKeyCount) << "no two keys share a text";
}

TEST(DefaultsKeyTest, OnlyTheWholeTextInItsOwnCaseNamesAKey) {
    EXPECT_EQ(Defaults::key("ShowOnClick"), Key::showOnClick);
    for (const char* text : {"showOnClick", "SHOWONCLICK", "ShowOnClick ", " ShowOnClick", "ShowOnClic", "",
                              "HasCompletedFirstLaunch", "MenuBarSearchPanelFrame", "MenuBarItemManager.SavedLayout"}) {
        EXPECT_EQ(Defaults::key(text), std::nullopt) << text;
    }
}

TEST(DefaultsKeyTest, TheSearchPanelFrameKeyIsAPrefixForADisplaysUUID) {
    const std::string stored = std::string(Defaults::rawValue(Key::menuBarSearchPanelFrameWithConfig)) +
                               "37D8832A-2D66-02CA-B9F7-8F30A301B230";
    EXPECT_EQ(stored, "MenuBarSearchPanelFrame_37D8832A-2D66-02CA-B9F7-8F30A301B230");
    EXPECT_EQ(Defaults::key(stored), std::nullopt) << "the prefixed key is not a registry key itself";
}

}  // namespace
}  // namespace vell
