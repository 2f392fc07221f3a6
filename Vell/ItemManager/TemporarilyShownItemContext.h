#pragma once

#include "Vell/Items/MenuBarItemTag.h"

namespace vell {

// An item shown for a while, waiting to be hidden again.
struct TemporarilyShownItemContext {
    MenuBarItemTag tag;
};

}  // namespace vell
