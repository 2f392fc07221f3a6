#include "Vell/Profiles/ProfileManager.h"

namespace vell {

void ProfileManager::performSetup(const MenuBarItemManager& itemManager) { repairPersistedLayoutsIfNeeded(itemManager); }

}  // namespace vell
