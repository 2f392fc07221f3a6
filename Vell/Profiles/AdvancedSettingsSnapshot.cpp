/*
 * Copies the advanced settings into a plain value and writes such a value back. The two functions
 * mirror each other, so a setting added to the snapshot needs a line in both. Most fields pass
 * through unchanged, but the divider style travels as an integer and the search order as text.
 * Those two are converted back on the way in, where a stored value may match nothing the settings
 * know.
 */
#include "Vell/Profiles/AdvancedSettingsSnapshot.h"

#include "Vell/Settings/AdvancedSettings.h"

namespace vell {

AdvancedSettingsSnapshot AdvancedSettingsSnapshot::of(const AdvancedSettings& settings) {
    std::vector<std::string> searchSectionOrder;
    // The list keeps the order of the setting, because the position of each name is the
    // information being saved.
    for (const MenuBarSectionName name : settings.searchSectionOrder.get()) {
        searchSectionOrder.emplace_back(rawValue(name));
    }
    // Initialisers must stay in the declaration order of the struct. One left out would still
    // compile and take the struct's default: without the tooltipDelay line, every snapshot would
    // record 0.5 seconds whatever the live setting was.
    return {
        .enableAlwaysHiddenSection = settings.enableAlwaysHiddenSection.get(),
        .showAllSectionsOnUserDrag = settings.showAllSectionsOnUserDrag.get(),
        .sectionDividerStyle = static_cast<std::int64_t>(settings.sectionDividerStyle.get()),
        .hideApplicationMenus = settings.hideApplicationMenus.get(),
        .enableSecondaryContextMenu = settings.enableSecondaryContextMenu.get(),
        .enableSecondaryContextMenuQuit = settings.enableSecondaryContextMenuQuit.get(),
        .showOnHoverDelay = settings.showOnHoverDelay.get(),
        .tooltipDelay = settings.tooltipDelay.get(),
        .showMenuBarTooltips = settings.showMenuBarTooltips.get(),
        .iconRefreshInterval = settings.iconRefreshInterval.get(),
        .useDoubleClickToShowAlwaysHiddenSection = settings.useDoubleClickToShowAlwaysHiddenSection.get(),
        .useOptionClickToShowAlwaysHiddenSection = settings.useOptionClickToShowAlwaysHiddenSection.get(),
        .enableMenuBarItemOverflow = settings.enableMenuBarItemOverflow.get(),
        .useVellBarOnNotchOverflow = settings.useVellBarOnNotchOverflow.get(),
        .searchSectionOrder = std::move(searchSectionOrder),
        .searchIncludeVisible = settings.searchIncludeVisible.get(),
        .searchIncludeHidden = settings.searchIncludeHidden.get(),
        .searchIncludeAlwaysHidden = settings.searchIncludeAlwaysHidden.get(),
        .moveCursorToRevealedItem = settings.moveCursorToRevealedItem.get(),
    };
}

// Settings are written one by one, so until the last call the live object holds a mixture of old
// and new values.
void applySnapshot(AdvancedSettings& settings, const AdvancedSettingsSnapshot& snapshot) {
    settings.enableAlwaysHiddenSection.set(snapshot.enableAlwaysHiddenSection);
    settings.showAllSectionsOnUserDrag.set(snapshot.showAllSectionsOnUserDrag);
    // The integer goes through a checked conversion, since a plain cast could produce an enum
    // value that names no style. When the conversion yields nothing, only this setting is skipped
    // and the ones below are still applied.
    if (const auto style = sectionDividerStyle(snapshot.sectionDividerStyle)) settings.sectionDividerStyle.set(*style);
    settings.hideApplicationMenus.set(snapshot.hideApplicationMenus);
    settings.enableSecondaryContextMenu.set(snapshot.enableSecondaryContextMenu);
    settings.enableSecondaryContextMenuQuit.set(snapshot.enableSecondaryContextMenuQuit);
    settings.showOnHoverDelay.set(snapshot.showOnHoverDelay);
    settings.tooltipDelay.set(snapshot.tooltipDelay);
    settings.showMenuBarTooltips.set(snapshot.showMenuBarTooltips);
    settings.iconRefreshInterval.set(snapshot.iconRefreshInterval);
    settings.useDoubleClickToShowAlwaysHiddenSection.set(snapshot.useDoubleClickToShowAlwaysHiddenSection);
    settings.useOptionClickToShowAlwaysHiddenSection.set(snapshot.useOptionClickToShowAlwaysHiddenSection);
    settings.enableMenuBarItemOverflow.set(snapshot.enableMenuBarItemOverflow);
    settings.useVellBarOnNotchOverflow.set(snapshot.useVellBarOnNotchOverflow);
    // Decoding works on the way in and leaves the snapshot's own text as it was. A snapshot taken
    // after applying can therefore differ from the one applied, if the order had to be repaired.
    settings.searchSectionOrder.set(AdvancedSettings::decodeSectionNames(snapshot.searchSectionOrder));
    settings.searchIncludeVisible.set(snapshot.searchIncludeVisible);
    settings.searchIncludeHidden.set(snapshot.searchIncludeHidden);
    settings.searchIncludeAlwaysHidden.set(snapshot.searchIncludeAlwaysHidden);
    settings.moveCursorToRevealedItem.set(snapshot.moveCursorToRevealedItem);
}

}  // namespace vell
