#include "Vell/MenuBar/MenuBarSection.h"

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

}  // namespace vell
