#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Simulator/Model/Display.h"
#include "Simulator/Model/Process.h"

#include <string>
#include <vector>

namespace vell::sim {

struct ApplicationMenu {
    std::string title;
    Rect frame;
};

// The menus an ordinary application shows at the left of a menu bar, left to right: the Apple menu, the
// application's own menu and the standard ones. They start a little right of the display's left edge, so the
// corner itself belongs to the menu bar.
std::vector<ApplicationMenu> applicationMenus(const Process& application, const Display& display);

}  // namespace vell::sim
