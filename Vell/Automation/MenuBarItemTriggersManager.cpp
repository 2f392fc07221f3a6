#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Vell/Automation/TriggerLogCategory.h"

namespace vell {

MenuBarItemTriggersManager::MenuBarItemTriggersManager(UserDefaults& defaults)
    : defaults_(defaults),
      diagLog_(kMenuBarItemTriggersLogCategory),
      storedTriggers_(defaults.dataValue(Defaults::rawValue(Defaults::Key::menuBarItemTriggers))),
      featureFlags_(defaults) {}

}  // namespace vell
