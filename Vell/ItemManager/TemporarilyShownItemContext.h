#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/ItemManager/MoveDestination.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/MenuBar/MenuBarSectionName.h"

namespace vell {

// An item shown for a while, waiting to be hidden again: where it came from and where it goes back to.
struct TemporarilyShownItemContext {
    MenuBarItemTag tag;
    ProcessID sourcePID = 0;
    MenuBarSectionName originalSection = MenuBarSectionName::hidden;
    MoveDestination returnDestination;
};

}  // namespace vell
