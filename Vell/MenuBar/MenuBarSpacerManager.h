#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

namespace vell {

// The spacers the person adds between menu-bar items. There are none yet, so no window is a spacer's.
class MenuBarSpacerManager {
public:
    // Whether the window is the button window of one of the spacers' status items.
    bool spacerWindowIDs(WindowID /*window*/) const { return false; }
};

}  // namespace vell
