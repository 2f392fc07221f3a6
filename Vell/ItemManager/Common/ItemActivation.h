#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Items/MenuBarItem.h"

#include <optional>

namespace vell {

// Opening a menu-bar item as the person's click would, for those that open items they do not hold: the item
// manager answers. Main thread only.
class ItemActivation {
public:
    // Opens the item's menu whatever state it is in, on `displayID` when the item is on no display; never throws.
    virtual Task<void> activateItem(MenuBarItem item, std::optional<DisplayID> displayID = std::nullopt) = 0;

protected:
    ~ItemActivation() = default;
};

}  // namespace vell
