#include "Vell/Automation/MenuBarItemTriggersManager.h"

namespace vell {

MenuBarItemTriggersManager::MenuBarItemTriggersManager(UserDefaults& defaults)
    : storedTriggers_(defaults.dataValue(Defaults::rawValue(Defaults::Key::menuBarItemTriggers))),
      featureFlags_(defaults) {}

}  // namespace vell
