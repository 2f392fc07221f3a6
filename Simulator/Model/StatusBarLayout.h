#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Simulator/Model/Display.h"

#include <vector>

namespace vell::sim {

struct ItemSlot {
    Rect frame;
    bool onScreen = false;
};

// Lays items out right to left from the right edge of the display's menu bar, each as wide as given and as
// tall as the bar, in the order given (the first is the rightmost). Every item is placed, however far left
// that puts it; an item is on screen when some of it lies on the display, except that on a notched display
// an item whose left edge falls between the display's left edge and the right edge of the notch is hidden by
// the system, because it would collide with the notch. An item pushed wholly off the left edge (as everything
// left of a 10000-point item is) is off screen.
std::vector<ItemSlot> layOutRightToLeft(const Display& display, const std::vector<double>& widths);

}  // namespace vell::sim
