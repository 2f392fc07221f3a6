#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Automation/SystemStateMonitor.h"
#include "Vell/Automation/TriggerFeatureFlagsManager.h"
#include "Vell/Foundation/Defaults.h"

#include <optional>

namespace vell {

// The triggers: made by the settings with the stored list ("MenuBarItemTriggers", the JSON of the list as
// data) read at once. This form keeps the stored list as it was read; there are no trigger records to evaluate
// yet. It makes the feature flags with the same defaults, and the system-state monitor, which its set-up starts
// following the flags. Main thread only.
class MenuBarItemTriggersManager {
public:
    explicit MenuBarItemTriggersManager(const SystemStateMonitor::Dependencies& systemState,
                                        UserDefaults& defaults = Defaults::store());
    MenuBarItemTriggersManager(const MenuBarItemTriggersManager&) = delete;
    MenuBarItemTriggersManager& operator=(const MenuBarItemTriggersManager&) = delete;

    // None when nothing, or no data, is stored.
    const std::optional<PlistData>& storedTriggers() const { return storedTriggers_; }

    TriggerFeatureFlagsManager& featureFlags() { return featureFlags_; }
    const SystemStateMonitor& systemStateMonitor() const { return systemStateMonitor_; }

    // Once: starts the system-state monitor with the feature flags.
    void performSetup();

private:
    const std::optional<PlistData> storedTriggers_;
    TriggerFeatureFlagsManager featureFlags_;
    // After the flags, which it reads until it is gone.
    SystemStateMonitor systemStateMonitor_;
};

}  // namespace vell
