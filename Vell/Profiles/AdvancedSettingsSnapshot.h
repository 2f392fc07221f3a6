#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vell {

class AdvancedSettings;

// The advanced settings a profile carries; the default is also what each missing key of a stored one reads as.
// Zen mode while sharing the screen, the diagnostic log, automatic arrangement, click delivery, app icons for items
// and surfacing items that seek attention never travel with a profile.
struct AdvancedSettingsSnapshot {
    bool enableAlwaysHiddenSection = false;
    bool showAllSectionsOnUserDrag = true;
    std::int64_t sectionDividerStyle = 0;  // kept as stored; applied only when it names a style
    bool hideApplicationMenus = true;
    bool enableSecondaryContextMenu = true;
    bool enableSecondaryContextMenuQuit = false;
    double showOnHoverDelay = 0.2;  // seconds
    double tooltipDelay = 0.5;      // seconds
    bool showMenuBarTooltips = false;
    double iconRefreshInterval = 0.25;  // seconds
    bool useDoubleClickToShowAlwaysHiddenSection = false;
    bool useOptionClickToShowAlwaysHiddenSection = false;
    bool enableMenuBarItemOverflow = true;
    bool useVellBarOnNotchOverflow = true;
    std::vector<std::string> searchSectionOrder{"visible", "hidden", "alwaysHidden"};  // kept as stored
    bool searchIncludeVisible = true;
    bool searchIncludeHidden = true;
    bool searchIncludeAlwaysHidden = true;
    bool moveCursorToRevealedItem = false;

    static AdvancedSettingsSnapshot of(const AdvancedSettings& settings);
};

// Writes the snapshot through the settings' own setters in field order; a divider style that names none leaves
// the live one, and the search order is repaired as the settings repair their stored one. Main thread.
void applySnapshot(AdvancedSettings& settings, const AdvancedSettingsSnapshot& snapshot);

}  // namespace vell
