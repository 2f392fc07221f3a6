/*
 * Reaches a section's control item and the Zel bar through the menu bar manager. The control item
 * is borrowed from its section, and null means no manager or section.
 */
#include "Vell/App/AppState.h"

namespace vell {

ControlItem* AppState::controlItem(MenuBarSectionName name) const {
    MenuBarSection* const section = menuBarManager_ ? menuBarManager_->section(name) : nullptr;
    return section ? &section->controlItem() : nullptr;
}

void AppState::closeZelBar() {
    if (menuBarManager_) menuBarManager_->zelBarPanel().close();
}

}  // namespace vell
