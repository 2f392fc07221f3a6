#pragma once

#include "Vell/Foundation/SettingsNavigationIdentifier.h"

#include <optional>

namespace vell {

// Who needs item pictures now, read in one go: what the navigation state shows, the hotkey list's expansion
// and whether application icons are drawn instead of pictures.
struct ImageDemand {
    bool isZelBarPresented = false;
    bool isSearchPresented = false;
    bool isAppFrontmost = false;
    bool isSettingsPresented = false;
    std::optional<SettingsNavigationIdentifier> settingsPane;
    bool isItemHotkeyListExpanded = false;
    bool alwaysUseAppIcon = false;

    // Pictures are drawn (not application icons) and somebody shows them: the Zel bar, the search panel, or,
    // with the application frontmost and its settings window shown, the layout pane or the hotkeys pane with
    // its item list expanded.
    bool needsImages() const {
        if (alwaysUseAppIcon) return false;
        if (isZelBarPresented || isSearchPresented) return true;
        if (!isAppFrontmost || !isSettingsPresented) return false;
        return settingsPane == SettingsNavigationIdentifier::menuBarLayout ||
               (settingsPane == SettingsNavigationIdentifier::hotkeys && isItemHotkeyListExpanded);
    }

    bool operator==(const ImageDemand&) const = default;
};

}  // namespace vell
