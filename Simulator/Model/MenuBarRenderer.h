#pragma once

#include "Simulator/Model/World.h"
#include "Simulator/Protocol/ItemImage.h"

namespace vell::sim {

// Draws a display's menu bar as a person would see it, at the display's backing scale: the frontmost
// application's name on the left, the notch, and every on-screen status item's window content.
ItemImage renderMenuBar(const World& world, DisplayID display);

// The menu-bar window alone, without the status items in front of it: the bar, the application's name and
// the notch.
ItemImage renderMenuBarWindow(const World& world, DisplayID display);

}  // namespace vell::sim
