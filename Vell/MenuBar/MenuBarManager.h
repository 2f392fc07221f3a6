#pragma once

#include "Vell/MenuBar/MenuBarSection.h"
#include "Vell/Search/MenuBarSearchPanel.h"

#include <array>
#include <memory>

namespace vell {

// The sections of the menu bar, one per name, each with its control item. This form makes them and sets them
// up, and owns the search panel; the full manager's appearance and the rest join it later. Main thread only.
class MenuBarManager {
public:
    MenuBarManager(ControlItem::Dependencies dependencies, HotkeysSettings& hotkeys);

    // None for a name without a section.
    MenuBarSection* section(MenuBarSectionName name) const;

    MenuBarSearchPanel& searchPanel() { return searchPanel_; }

    // Hands every section and control item the application state, shows the visible control item (with its
    // icon when the settings say so) and starts every control item following its state and settings.
    void performSetup(const std::shared_ptr<AppState>& appState);

private:
    GeneralSettings& general_;
    const std::array<std::unique_ptr<MenuBarSection>, 3> sections_;
    MenuBarSearchPanel searchPanel_;
};

}  // namespace vell
