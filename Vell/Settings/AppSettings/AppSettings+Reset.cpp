/*
 * Puts the settings back to fixed values, one group of options per method. Values go through the
 * models' own setters, so their after-change steps run as for any other change. Two resets also
 * reach outside the settings, to the item groups and the placement of new items, through targets
 * that start supplies.
 */
#include "Vell/Settings/AppSettings/AppSettings.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/MenuBarItemManager.h"

#include <chrono>

namespace vell {

// The values are spelled out here, not read from the models, so a changed default must be changed
// here too.
void AppSettings::resetGeneral() {
    requireMainActor();
    general_.showZelIcon.set(true);
    general_.zelIcon.set(Defaults::defaultZelIconSet());
    general_.lastCustomZelIcon.set(std::nullopt);
    general_.customZelIconIsTemplate.set(false);
    general_.useZelBar.set(false);
    general_.useZelBarOnlyOnNotchedDisplay.set(false);
    general_.zelBarLocation.set(ZelBarLocation::dynamic);
    general_.zelBarLocationOnHotkey.set(false);
    general_.showOnClick.set(true);
    general_.showOnDoubleClick.set(true);
    general_.showOnHover.set(false);
    general_.showOnScroll.set(true);
    general_.autoRehide.set(true);
    general_.rehideStrategy.set(RehideStrategy::smart);
    general_.rehideInterval.set(15);
    general_.tempShowInterval.set(0);
    general_.simpleMode.set(false);
    general_.showSettingDescriptions.set(true);
    general_.hideDockIconWhenToggling.set(false);
    // Without targets from start, the settings are still reset and only the group set is left
    // alone.
    if (resets_) resets_->groups.replaceGroupSet(std::nullopt);
}

void AppSettings::resetAdvanced() {
    requireMainActor();
    advanced_.enableAlwaysHiddenSection.set(false);
    advanced_.useOptionClickToShowAlwaysHiddenSection.set(false);
    advanced_.useDoubleClickToShowAlwaysHiddenSection.set(false);
    advanced_.showAllSectionsOnUserDrag.set(true);
    // The empty list goes with the hidden section as the place for new items; like the group set,
    // this is skipped without targets.
    if (resets_) resets_->items.updateNewItemsPlacement(MenuBarSectionName::hidden, {});
    advanced_.sectionDividerStyle.set(SectionDividerStyle::noDivider);
    advanced_.hideApplicationMenus.set(true);
    advanced_.enableSecondaryContextMenu.set(true);
    advanced_.enableSecondaryContextMenuQuit.set(false);
    advanced_.showOnHoverDelay.set(0.2);
    advanced_.tooltipDelay.set(0.5);
    advanced_.showMenuBarTooltips.set(false);
    // Already in normalised form: 1 / 0.25 is 4, and 1/4 is 0.25 again, so the value is stored
    // unchanged.
    advanced_.iconRefreshInterval.set(0.25);
    advanced_.enableDiagnosticLogging.set(false);
    advanced_.autoZenWhileSharingScreen.set(false);
    advanced_.diagnosticLogMaxSizeMB.set(10);
    advanced_.diagnosticLogRetentionDays.set(2);
    advanced_.diagnosticLogRotationInterval.set(LogRotationInterval::off);
    advanced_.enableMenuBarItemOverflow.set(true);
    advanced_.useVellBarOnNotchOverflow.set(true);
    advanced_.automaticArrangementEnabled.set(true);
    advanced_.useAXClickDelivery.set(true);
    // Decoding the three texts gives the natural order, and would append any section missing from
    // this list.
    advanced_.searchSectionOrder.set(AdvancedSettings::decodeSectionNames({"visible", "hidden", "alwaysHidden"}));
    advanced_.searchIncludeVisible.set(true);
    advanced_.searchIncludeHidden.set(true);
    advanced_.searchIncludeAlwaysHidden.set(true);
    advanced_.moveCursorToRevealedItem.set(false);
}

void AppSettings::resetHotkeys() {
    requireMainActor();
    // Removing the stored entry alone would leave the live hotkeys with their combinations, so
    // each one is cleared as well.
    defaults_.remove(Defaults::rawValue(Defaults::Key::hotkeys));
    for (const std::shared_ptr<Hotkey>& hotkey : hotkeys_.hotkeys()) hotkey->setKeyCombination(std::nullopt);
}

void AppSettings::resetDisplaySettings() {
    requireMainActor();
    // Drops the entries of the individual displays, then gives the global configuration its
    // default-constructed values.
    displaySettings_.setConfigurations({});
    displaySettings_.setGlobalConfiguration(DisplayZelBarConfiguration{});
    displaySettings_.setConfirmSpacingRelaunch(true);
    displaySettings_.setUnconfirmedSpacingProfileScope(SpacingProfileSaveScope::activeProfile);
    displaySettings_.setSpacingApplyMode(SpacingApplyMode::relaunchApps);
}

}  // namespace vell
