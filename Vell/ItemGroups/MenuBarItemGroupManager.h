#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"

namespace vell {

// Keeps the item groups; observers of `groupSet` hear every change of them. Main thread only.
class MenuBarItemGroupManager {
public:
    Observable<MenuBarItemGroupSet> groupSet{MenuBarItemGroupSet{}};
};

}  // namespace vell
