/*
 * Places items leftwards from the display's right edge, each starting where the previous one
 * ended, and marks which can be seen.
 */
#include "Simulator/Model/StatusBarLayout.h"

namespace vell::sim {

namespace {

bool isHiddenByNotch(const Display& display, const Rect& frame) {
    // Only the left edge counts, and one exactly at statusAreaMinX() is clear of the notch.
    return display.notch && frame.minX() >= display.frame.minX() && frame.minX() < display.statusAreaMinX();
}

bool isOnScreen(const Display& display, const Rect& frame) {
    return frame.maxX() > display.frame.minX() && frame.minX() < display.frame.maxX() &&
           !isHiddenByNotch(display, frame);
}

}  // namespace

std::vector<ItemSlot> layOutRightToLeft(const Display& display, const std::vector<double>& widths) {
    std::vector<ItemSlot> slots;
    slots.reserve(widths.size());
    // On a display from 0 to 1440, widths 30, 10000 and 20 start at 1410, -8590 and -8610. Without
    // a notch, only the last is off screen.
    double rightEdge = display.frame.maxX();
    for (const double width : widths) {
        const Rect frame = makeRect(rightEdge - width, display.frame.minY(), width, display.menuBarHeight);
        slots.push_back({frame, isOnScreen(display, frame)});
        rightEdge = frame.minX();
    }
    return slots;
}

}  // namespace vell::sim
