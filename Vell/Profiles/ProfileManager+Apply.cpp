#include "Vell/Profiles/ProfileManager.h"

namespace vell {

void ProfileManager::performSetup(const ApplyTargets& targets) { targets_.emplace(targets); }

}  // namespace vell
