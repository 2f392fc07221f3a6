#include "Vell/MenuBar/MenuBarManager.h"

namespace vell {

// Nothing samples the menu bar's colour yet, so none of the system's changes needs an answer.
void MenuBarManager::handleSettingsWindowVisibility(bool) {}

void MenuBarManager::handleActiveSpaceOrScreenChange() {}

void MenuBarManager::handleScreensDidSleep() {}

void MenuBarManager::handleScreensDidWake() {}

Task<void> MenuBarManager::observeAppearanceConfiguration() { co_return; }

}  // namespace vell
