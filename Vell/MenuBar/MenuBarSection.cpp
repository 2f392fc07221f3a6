#include "Vell/MenuBar/MenuBarSection.h"

#include "Platform/StatusBar/StatusItem.h"
#include "Vell/App/AppState.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/HotkeysSettings.h"

namespace vell {

MenuBarSection::MenuBarSection(MenuBarSectionName name, ControlItem::Dependencies dependencies, HotkeysSettings& hotkeys)
    // The control items are in the order of the sections.
    : name_(name),
      controlItem_(std::make_unique<ControlItem>(static_cast<ControlItem::Identifier>(name), dependencies)),
      hotkeys_(hotkeys) {}

void MenuBarSection::setAppState(std::weak_ptr<AppState> appState) { appState_ = std::move(appState); }

std::shared_ptr<Hotkey> MenuBarSection::hotkey() const {
    if (appState_.expired()) return nullptr;
    switch (name_) {
    case MenuBarSectionName::visible:
        return nullptr;
    case MenuBarSectionName::hidden:
        return hotkeys_.hotkey(HotkeyAction::toggleHiddenSection);
    case MenuBarSectionName::alwaysHidden:
        return hotkeys_.hotkey(HotkeyAction::toggleAlwaysHiddenSection);
    }
    return nullptr;
}

bool MenuBarSection::isEnabled() const {
    return name_ == MenuBarSectionName::visible || controlItem_->storage().statusItem().isVisible();
}

void MenuBarSection::show(bool /*isHotkeyShow*/) {
    if (!isHidden()) return;
    const MenuBarSectionName shown = name_;
    applyToEverySection([shown](MenuBarSectionName section) {
        const bool staysHidden =
            section == MenuBarSectionName::alwaysHidden && shown != MenuBarSectionName::alwaysHidden;
        return staysHidden ? ControlItem::HidingState::hideSection : ControlItem::HidingState::showSection;
    });
}

void MenuBarSection::hide() {
    if (isHidden()) return;
    applyToEverySection([](MenuBarSectionName) { return ControlItem::HidingState::hideSection; });
}

void MenuBarSection::applyToEverySection(
    const std::function<ControlItem::HidingState(MenuBarSectionName)>& stateOf) const {
    const auto appState = appState_.lock();
    MenuBarManager* manager = appState ? appState->menuBarManager() : nullptr;
    if (!manager) return;
    for (const MenuBarSectionName name :
         {MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        MenuBarSection* section = manager->section(name);
        if (!section) continue;
        section->desiredState = stateOf(name);
        section->applyDesiredState();
    }
}

}  // namespace vell
