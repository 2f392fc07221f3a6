/*
 * Computes the bar's bottom-left corner from one set of inputs, with y growing upwards. The hotkey
 * override centres the bar on a known pointer in both axes; without it the height follows from the
 * menu bar and a helper picks the place across. That helper calls itself to fall back, from the
 * pointer to the icon and from there to the right edge.
 */
#include "Vell/ZelBar/ZelBarPlacement.h"

#include <algorithm>

namespace vell {

namespace {

constexpr double kGapBelowMenuBar = 1;
constexpr double kEdgeMargin = 24;

// The lower bound wins over nothing, the upper bound over both.
double clampedInto(double value, double lower, double upper) {
    const double raised = value <= lower ? lower : value;
    return upper < raised ? upper : raised;
}

double acrossFor(ZelBarLocation location, const ZelBarPlacementInputs& inputs) {
    const Rect& screen = inputs.screenFrame;
    const double width = inputs.panelSize.width;
    const double rightLimit = screen.maxX() - width;
    if (rightLimit < screen.minX()) return screen.maxX() - width;
    switch (location) {
    case ZelBarLocation::dynamic:
        return acrossFor(inputs.isPointerInEmptyMenuBarSpace ? ZelBarLocation::mousePointer : ZelBarLocation::zelIcon,
                         inputs);
    case ZelBarLocation::mousePointer:
        if (!inputs.pointer) return acrossFor(ZelBarLocation::zelIcon, inputs);
        // On a screen from 0 to 1000, a bar 200 wide with the pointer at 990 would start at 890
        // and is held at 800.
        return clampedInto(inputs.pointer->x - width / 2, screen.minX(), rightLimit);
    case ZelBarLocation::zelIcon:
        if (!inputs.iconMidX) return screen.maxX() - width;
        return clampedInto(*inputs.iconMidX - width / 2, screen.minX(), rightLimit);
    case ZelBarLocation::leftAligned: return clampedInto(screen.minX() + kEdgeMargin, screen.minX(), rightLimit);
    case ZelBarLocation::rightAligned:
        return clampedInto(screen.maxX() - width - kEdgeMargin, screen.minX(), rightLimit);
    }
    return rightLimit;
}

}  // namespace

Point zelBarOrigin(ZelBarLocation location, const ZelBarPlacementInputs& inputs) {
    const Rect& screen = inputs.screenFrame;
    const Size size = inputs.panelSize;
    // The max keeps the upper bound from falling below the lower one, so a bar 1200 wide on a
    // screen from 0 to 1000 starts at 0 here, but at -200 in acrossFor.
    if (inputs.hotkeyLocationOverride && inputs.pointer) {
        return {clampedInto(inputs.pointer->x - size.width / 2, screen.minX(),
                            std::max(screen.minX(), screen.maxX() - size.width)),
                clampedInto(inputs.pointer->y - size.height / 2, screen.minY(),
                            std::max(screen.minY(), screen.maxY() - size.height))};
    }
    // With the screen's top at 900, a menu bar of 24 and a bar 26 high, y is 900 - 1 - 24 - 26 =
    // 849.
    return {acrossFor(location, inputs), screen.maxY() - kGapBelowMenuBar - inputs.menuBarHeight - size.height};
}

}  // namespace vell
