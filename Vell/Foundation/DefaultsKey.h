#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vell::Defaults {

// The keys of the application's settings domain that the registry names, each stored under its raw text.
// Keys of the item manager ("MenuBarItemManager." …) and a few others are spelled where they are used.
enum class Key {
    showZelIcon,
    zelIcon,
    customZelIconIsTemplate,
    useZelBar,
    useZelBarOnlyOnNotchedDisplay,
    zelBarLocation,
    zelBarLocationOnHotkey,
    showOnClick,
    showOnDoubleClick,
    showOnHover,
    showOnScroll,
    autoRehide,
    simpleMode,
    showSettingDescriptions,
    autoZenWhileSharingScreen,
    hideDockIconWhenToggling,
    rehideStrategy,
    rehideInterval,
    tempShowInterval,
    displayZelBarConfigurations,
    globalDisplayConfiguration,
    knownDisplays,
    confirmSpacingRelaunch,
    unconfirmedSpacingProfileScope,
    spacingApplyMode,
    hotkeys,
    enableAlwaysHiddenSection,
    showAllSectionsOnUserDrag,
    sectionDividerStyle,
    hideApplicationMenus,
    enableSecondaryContextMenu,
    enableSecondaryContextMenuQuit,
    showOnHoverDelay,
    tooltipDelay,
    iconRefreshInterval,
    showMenuBarTooltips,
    enableDiagnosticLogging,
    diagnosticLogMaxSizeMB,
    diagnosticLogRetentionDays,
    diagnosticLogRotationInterval,
    useOptionClickToShowAlwaysHiddenSection,
    useDoubleClickToShowAlwaysHiddenSection,
    enableMenuBarItemOverflow,
    useVellBarOnNotchOverflow,
    useAXClickDelivery,
    searchSectionOrder,
    searchIncludeVisible,
    searchIncludeHidden,
    searchIncludeAlwaysHidden,
    moveCursorToRevealedItem,
    alwaysUseAppIconForMenuBarItems,
    surfaceItemsSeekingAttention,
    settingsURIEnabled,
    globalPreProfileHook,
    globalPostProfileHook,
    automaticArrangementEnabled,
    menuBarItemResolvedNames,
    unresponsiveMenuBarItems,
    unresponsiveMenuBarItemsBuild,
    staleIdentifierMissCounts,
    staleIdentifierMissCountsBuild,
    newItemsSection,
    newItemsPlacementData,
    postMoveEventsToWindowOwner,
    discardStrayMoveEvents,
    failFastOnEventWindowMismatch,
    faithfulDragMoves,
    inputPauseThresholdMs,
    menuBarItemHotkeys,
    lastSettingsPane,
    hasMigratedPerDisplayZelBar,
    hasCompletedFirstLaunch,
    hasSeenUpdateConsent,
    axMessagingTimeout,
    bulkApplyIdleThresholdMs,
    bulkApplyIdleWaitCapMs,
    enforceConcealedSectionOrder,
    profileHotkeys,
    profileLayoutRepairBuild,
    focusFilterRequestedProfileID,
    menuBarItemTriggers,
    triggerFeatureFlags,
    showTriggerFeatureFlagsAllOffMenuItem,
    rememberSearchQuery,
    menuBarSearchPanelFrameWithConfig,
    menuBarItemCustomNames,
    menuBarAppearanceConfigurationV2,
    menuBarAppearanceSpaceOverrides,
    menuBarSpacers,
    settingsURIWhitelist,
    settingsURISigningIdentities,
    hasSeenOnboarding,
};

// The last key is the newest; a key added after it without a text fails the key-order check at compile time.
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::hasSeenOnboarding) + 1;

// The text the key is stored under. `menuBarSearchPanelFrameWithConfig` is a prefix: the search panel appends
// a display's UUID text before use.
std::string_view rawValue(Key key);

// The key stored under exactly this text (case-sensitive, whole text), if the registry has one.
std::optional<Key> key(std::string_view rawValue);

}  // namespace vell::Defaults
