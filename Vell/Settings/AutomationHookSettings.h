#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Settings/HookPhase.h"
#include "Vell/Settings/HookScript.h"

#include <optional>

namespace vell {

// The global hooks, which run at every profile change: each stored as the JSON of one HookScript, as data, under
// "GlobalPreProfileHook" or "GlobalPostProfileHook"; an absent key is no hook.
//
// The model the automation pane edits them through reads both once, when it is made, and writes a hook on every
// assignment (of an equal value too), while observers hear only real changes. The profile manager reads the
// stored hooks itself at each profile change (loadGlobalHook). Main thread only.
class AutomationHookSettings {
public:
    explicit AutomationHookSettings(UserDefaults& defaults = Defaults::store());
    AutomationHookSettings(const AutomationHookSettings&) = delete;
    AutomationHookSettings& operator=(const AutomationHookSettings&) = delete;

    // None when nothing is stored or what is stored does not read; the stored value is left as it is.
    static std::optional<HookScript> loadGlobalHook(HookPhase phase, const UserDefaults& defaults = Defaults::store());
    // Removes the key for none; a hook that cannot be written leaves the stored value as it is.
    static void saveGlobalHook(const std::optional<HookScript>& hook, HookPhase phase,
                               UserDefaults& defaults = Defaults::store());

    std::optional<HookScript> globalPreHook() const { return globalPreHook_.get(); }
    std::optional<HookScript> globalPostHook() const { return globalPostHook_.get(); }
    void setGlobalPreHook(std::optional<HookScript> hook) { assign(globalPreHook_, std::move(hook), HookPhase::pre); }
    void setGlobalPostHook(std::optional<HookScript> hook) { assign(globalPostHook_, std::move(hook), HookPhase::post); }
    const Observable<std::optional<HookScript>>& observableGlobalPreHook() const { return globalPreHook_; }
    const Observable<std::optional<HookScript>>& observableGlobalPostHook() const { return globalPostHook_; }

private:
    void assign(Observable<std::optional<HookScript>>& property, std::optional<HookScript> hook, HookPhase phase);

    UserDefaults& defaults_;
    Observable<std::optional<HookScript>> globalPreHook_{std::nullopt};
    Observable<std::optional<HookScript>> globalPostHook_{std::nullopt};
    // True while the stored hooks are taken in, so that they are not written back.
    bool suppressPersist_ = true;
};

}  // namespace vell
