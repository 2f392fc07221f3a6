#pragma once

#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Automation/FeatureFlags/TriggerFeature.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/ViewBinding.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <variant>

namespace vell {

// Which trigger features the person switched on, as the raw texts of the features, and whether the control
// items' menu offers switching them all off. Both are read once, when made: the enabled set from the list of
// texts under "TriggerFeatureFlags" (anything else reads as none on), the option from
// "ShowTriggerFeatureFlagsAllOffMenuItem" (false when absent). Every change of the enabled set is stored, then
// told to the change handlers in the order they were added, then to the observers. Main thread only.
class TriggerFeatureFlagsManager {
public:
    using ChangeHandler = std::function<void()>;

    explicit TriggerFeatureFlagsManager(UserDefaults& defaults = Defaults::store());
    TriggerFeatureFlagsManager(const TriggerFeatureFlagsManager&) = delete;
    TriggerFeatureFlagsManager& operator=(const TriggerFeatureFlagsManager&) = delete;

    // May hold texts that name no feature; they switch nothing on and are stored with the rest.
    const std::set<std::string>& enabledRawValues() const { return enabledRawValues_; }
    bool isEnabled(TriggerFeature feature) const;
    // The enabled set after each change, once the change handlers have returned. An assignment of an equal set
    // tells nothing here; switching one feature and all off always tell.
    Publisher<std::set<std::string>> enabledRawValuesChanges() const { return enabledRawValuesChanges_.publisher(); }

    // Each stores the set and tells the change handlers, also when the set stays as it was.
    void setEnabledRawValues(std::set<std::string> rawValues);
    void setEnabled(bool enabled, TriggerFeature feature);
    void disableAll();
    // Writes the enabled set under "TriggerFeatureFlags".
    void persist() const;

    // Told when the handlers are, for as long as the subscription lives. A handler added while the handlers are
    // told waits for the next change.
    Subscription addChangeHandler(ChangeHandler handler);

    const Observable<bool>& showsAllOffInMenuBarMenu() const { return showsAllOffInMenuBarMenu_; }
    // Stores the value, also when it stays as it was; observers hear of a change only.
    void setShowsAllOffInMenuBarMenu(bool shows);

    // A settings switch's binding: reads whether the feature is on, writes switch it. Once the manager is gone it
    // reads off and ignores writes.
    ViewBinding<bool> binding(TriggerFeature feature);

private:
    enum class Tell { onChange, always };

    void replaceEnabledRawValues(std::set<std::string> rawValues, Tell tell);
    void persistAndTellHandlers();

    UserDefaults& defaults_;
    PassthroughSubject<std::monostate> handlerTurns_;
    std::set<std::string> enabledRawValues_;
    PassthroughSubject<std::set<std::string>> enabledRawValuesChanges_;
    Observable<bool> showsAllOffInMenuBarMenu_;
    // Set only while the constructor loads the stored set, which it neither writes back nor tells.
    bool suppressPersist_ = false;
    // Read by the bindings handed to the views, which may outlive the manager.
    const Lifetime lifetime_;
};

}  // namespace vell
