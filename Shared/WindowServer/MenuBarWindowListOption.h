#pragma once

#include "Platform/FlagSet/FlagSet.h"

namespace vell {

// Filters of the menu-bar window list; any combination may be asked for, none included.
enum class MenuBarWindowListOption : int {
    onScreen = 1,     // the window is in the window server's on-screen list
    activeSpace = 2,  // the window is on the active Space
    itemsOnly = 4,    // the window is not at the main-menu level (not a menu bar itself)
};

VELL_FLAG_SET(MenuBarWindowListOption)

}  // namespace vell
