#pragma once

#include "Simulator/Model/World.h"
#include "Simulator/Protocol/ItemImage.h"

#include <limits>

namespace vell::sim {

// Draws a whole display as a person sees it, at its backing scale: the desktop picture, then every on-screen window
// that reaches onto the display, back to front, each showing what its owner drew (the pale panel only for one
// that has no image), the menu bar and the item windows among them. `rows` rows of the picture, from
// `firstRow`, so that a large display can travel in bands; the rows past its bottom are left out. Nothing for
// an unknown display.
ItemImage renderDisplay(const World& world, DisplayID display, int firstRow = 0,
                        int rows = std::numeric_limits<int>::max());

// How many rows of pixels a picture of the whole display has; 0 for an unknown display.
int displayPixelHeight(const World& world, DisplayID display);

}  // namespace vell::sim
