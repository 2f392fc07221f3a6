#pragma once

#include "Vell/ItemManager/ControlItem.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

#include <functional>
#include <memory>

namespace vell {

class Hotkey;
class HotkeysSettings;

// One section of the menu bar and the control item that divides it off. It keeps the state the section wants
// and writes it into its control item; this form shows and hides inline only (the Zel bar, the rehide timer
// and the application menus come with the full sections). Main thread only.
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

    // The visible section always; the others while their control item's status item is visible.
    bool isEnabled() const;
    // While the section wants to be hidden.
    bool isHidden() const { return desiredState == ControlItem::HidingState::hideSection; }
    // Shows every section but the always-hidden one, or every section when this is the always-hidden one;
    // nothing unless this section is hidden. `isHotkeyShow` says the person pressed the section's hotkey.
    void show(bool isHotkeyShow);
    // Hides every section; nothing without an application state or when this section is hidden already.
    void hide();

private:
    // Gives every section the state `stateOf` its name and applies it; nothing without the application state.
    void applyToEverySection(const std::function<ControlItem::HidingState(MenuBarSectionName)>& stateOf) const;

    const MenuBarSectionName name_;
    const std::unique_ptr<ControlItem> controlItem_;
    HotkeysSettings& hotkeys_;
    std::weak_ptr<AppState> appState_;
};

}  // namespace vell
