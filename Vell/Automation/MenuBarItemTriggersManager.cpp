#include "Vell/Automation/MenuBarItemTriggersManager.h"

namespace vell {

MenuBarItemTriggersManager::MenuBarItemTriggersManager(const SystemStateMonitor::Dependencies& systemState,
                                                       UserDefaults& defaults)
    : storedTriggers_(defaults.dataValue(Defaults::rawValue(Defaults::Key::menuBarItemTriggers))),
      featureFlags_(defaults),
      systemStateMonitor_(systemState) {}

void MenuBarItemTriggersManager::performSetup() { systemStateMonitor_.start(featureFlags_); }

}  // namespace vell
