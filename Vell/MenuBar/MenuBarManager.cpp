#include "Vell/MenuBar/MenuBarManager.h"

#include "Vell/Settings/GeneralSettings.h"

namespace vell {

MenuBarManager::MenuBarManager(ControlItem::Dependencies dependencies, HotkeysSettings& hotkeys)
    : general_(dependencies.general),
      sections_{std::make_unique<MenuBarSection>(MenuBarSectionName::visible, dependencies, hotkeys),
                std::make_unique<MenuBarSection>(MenuBarSectionName::hidden, dependencies, hotkeys),
                std::make_unique<MenuBarSection>(MenuBarSectionName::alwaysHidden, dependencies, hotkeys)} {}

MenuBarSection* MenuBarManager::section(MenuBarSectionName name) const {
    for (const auto& section : sections_) {
        if (section->name() == name) return section.get();
    }
    return nullptr;
}

void MenuBarManager::performSetup(const std::shared_ptr<AppState>& appState) {
    for (const auto& section : sections_) {
        section->setAppState(appState);
        ControlItem& controlItem = section->controlItem();
        controlItem.setAppState(appState);
        if (section->name() == MenuBarSectionName::visible) controlItem.addToMenuBar(general_.showZelIcon.get());
        controlItem.configureCancellables();
    }
}

}  // namespace vell
