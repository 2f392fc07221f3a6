#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Automation/TriggerFeatureFlagsManager.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Automation/MenuBarItemTrigger.h"
#include "Vell/Foundation/Defaults.h"

#include <optional>
#include <vector>

namespace vell {

// The triggers: made by the settings with the stored list ("MenuBarItemTriggers", the JSON of the list as
// data) read at once. This form keeps the stored list as it was read; there are no trigger records to evaluate
// yet, so nothing starts them. It makes the feature flags with the same defaults. Main thread
// only.
class MenuBarItemTriggersManager {
public:
    explicit MenuBarItemTriggersManager(UserDefaults& defaults = Defaults::store());
    MenuBarItemTriggersManager(const MenuBarItemTriggersManager&) = delete;
    MenuBarItemTriggersManager& operator=(const MenuBarItemTriggersManager&) = delete;

    // None when nothing, or no data, is stored.
    const std::optional<PlistData>& storedTriggers() const { return storedTriggers_; }

    TriggerFeatureFlagsManager& featureFlags() { return featureFlags_; }

    // The stored list ("MenuBarItemTriggers") as the manager starts with it: the elements that read, in order,
    // with their legacy targets repaired. Leaves the stored value as it is unless the repair changed something,
    // which is then written back once. Logs what it could not read.
    static std::vector<MenuBarItemTrigger> loadTriggers(UserDefaults& defaults = Defaults::store());
    // The repaired list; written under the key when it differs from the given one.
    static std::vector<MenuBarItemTrigger> repairLegacyTargetIdentifiers(std::vector<MenuBarItemTrigger> triggers,
                                                                         UserDefaults& defaults = Defaults::store());
    // Writes the whole list; one that cannot be encoded leaves the stored value as it was, with an ERROR line.
    void persistTriggers(const std::vector<MenuBarItemTrigger>& triggers) const;

private:
    UserDefaults& defaults_;
    DiagLog diagLog_;
    const std::optional<PlistData> storedTriggers_;
    TriggerFeatureFlagsManager featureFlags_;
};

}  // namespace vell
