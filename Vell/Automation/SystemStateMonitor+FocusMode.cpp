/*
 * The name reported is the profile name that VellFocusModeStore currently holds as requested,
 * passed on unchanged.
 */
#include "Vell/Automation/SystemStateMonitor.h"

#include "Vell/Profiles/FocusFilter/VellFocusModeStore.h"

namespace vell {

std::optional<std::string> SystemStateMonitor::activeFocusModeName() { return VellFocusModeStore::requestedProfileName(); }

}  // namespace vell
