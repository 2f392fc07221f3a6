#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"

#include <optional>

namespace vell {

class UserDefaults;

// Keeps the item groups; observers of `groupSet` hear every change of them. Main thread only.
class MenuBarItemGroupManager {
public:
    // Loads the stored groups.
    explicit MenuBarItemGroupManager(UserDefaults& defaults);

    Observable<MenuBarItemGroupSet> groupSet{MenuBarItemGroupSet{}};

    // Makes `set` the groups, the empty set for none, and saves it under "MenuBarItemGroups"; a set equal to the
    // current one changes nothing (MenuBarItemGroupManager+Replace.cpp).
    void replaceGroupSet(std::optional<MenuBarItemGroupSet> set);

private:
    // Reads the groups stored under "MenuBarItemGroups". Nothing stored, data that does not read and a newer
    // version than this program writes all leave the set empty; the stored value is never touched.
    void load();

    const DiagLog log_{"MenuBarItemGroupManager"};
    UserDefaults& defaults_;
};

}  // namespace vell
