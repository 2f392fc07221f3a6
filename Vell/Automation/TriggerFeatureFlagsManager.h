#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"

#include <set>
#include <string>

namespace vell {

// Which trigger features the person switched on, as the raw values of the features, and whether the control
// items' menu offers switching them all off. Both are read once, when made: the enabled set from the list of
// texts under "TriggerFeatureFlags" (anything else reads as none on), the option from
// "ShowTriggerFeatureFlagsAllOffMenuItem" (false when absent). Main thread only.
class TriggerFeatureFlagsManager {
public:
    explicit TriggerFeatureFlagsManager(UserDefaults& defaults = Defaults::store());
    TriggerFeatureFlagsManager(const TriggerFeatureFlagsManager&) = delete;
    TriggerFeatureFlagsManager& operator=(const TriggerFeatureFlagsManager&) = delete;

    const Observable<std::set<std::string>>& enabledRawValues() const { return enabledRawValues_; }
    const Observable<bool>& showsAllOffInMenuBarMenu() const { return showsAllOffInMenuBarMenu_; }

    // Each stores the value; observers hear of a change.
    void setEnabledRawValues(std::set<std::string> rawValues);
    void setShowsAllOffInMenuBarMenu(bool shows);

    // Switches every feature off: stores the empty list, then tells the observers.
    void disableAll();

private:
    void persist(const std::set<std::string>& rawValues) const;

    UserDefaults& defaults_;
    Observable<std::set<std::string>> enabledRawValues_;
    Observable<bool> showsAllOffInMenuBarMenu_;
};

}  // namespace vell
