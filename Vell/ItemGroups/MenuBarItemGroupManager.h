#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"

namespace vell {

class UserDefaults;

// Keeps the item groups; observers of `groupSet` hear every change of them. Main thread only.
class MenuBarItemGroupManager {
public:
    // Loads the stored groups.
    explicit MenuBarItemGroupManager(UserDefaults& defaults);

    Observable<MenuBarItemGroupSet> groupSet{MenuBarItemGroupSet{}};

private:
    // Reads the groups stored under "MenuBarItemGroups". Nothing stored, data that does not read and a newer
    // version than this program writes all leave the set empty; the stored value is never touched.
    void load();

    const DiagLog log_{"MenuBarItemGroupManager"};
    UserDefaults& defaults_;
};

}  // namespace vell
