#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <optional>

// The screens the sections and the menu-bar manager work on, from the platform bound to the process. Main thread.
namespace vell::MenuBarScreens {

// The screen showing the active menu bar, else the main screen; none when there is neither.
std::optional<Screen> activeMenuBarScreenElseMain();
// That screen's display, else the window server's main display.
DisplayID activeMenuBarDisplayElseMain();

}  // namespace vell::MenuBarScreens
