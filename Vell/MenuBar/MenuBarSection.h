#pragma once

#include "Vell/ItemManager/ControlItem.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

#include <memory>

namespace vell {

class Hotkey;
class HotkeysSettings;

// One section of the menu bar and the control item that divides it off. This form keeps the state the section
// wants and writes it into its control item; showing, hiding and the Zel bar come with the full sections.
// Main thread only.
class MenuBarSection {
public:
    MenuBarSection(MenuBarSectionName name, ControlItem::Dependencies dependencies, HotkeysSettings& hotkeys);

    MenuBarSectionName name() const { return name_; }
    ControlItem& controlItem() const { return *controlItem_; }

    void setAppState(std::weak_ptr<AppState> appState);
    // The hotkey that toggles this section; none for the visible section or without an application state.
    std::shared_ptr<Hotkey> hotkey() const;

    ControlItem::HidingState desiredState = ControlItem::HidingState::hideSection;
    void applyDesiredState() { controlItem_->state.set(desiredState); }

private:
    const MenuBarSectionName name_;
    const std::unique_ptr<ControlItem> controlItem_;
    HotkeysSettings& hotkeys_;
    std::weak_ptr<AppState> appState_;
};

}  // namespace vell
